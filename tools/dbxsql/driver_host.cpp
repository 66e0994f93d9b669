#include "tools/dbxsql/driver_host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace bwk::dbxsql {
namespace {

constexpr const char* kDriverFile = "libdbexpbwk.so";
constexpr const char* kEntryPoint = "getSQLDriverPOSTGRESQL";

}  // namespace

std::string DefaultDriverPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return kDriverFile;
  std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + kDriverFile;
}

Held<ISQLDriver> LoadDriver(const std::string& path, std::string& error) {
  Held<ISQLDriver> driver;
  // A name without a slash would make dlopen search the system's places.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    error = "cannot load the driver " + path + ": " + dlerror();
    return driver;
  }
  auto entry = reinterpret_cast<GetSQLDriverFunc>(dlsym(library, kEntryPoint));
  if (!entry) {
    error = path + " has no " + kEntryPoint;
    return driver;
  }
  if (entry(nullptr, nullptr, driver.Out()) != SQL_SUCCESS || !driver) {
    error = std::string(kEntryPoint) + " gave no driver";
    driver.reset();
  }
  return driver;
}

}  // namespace bwk::dbxsql
