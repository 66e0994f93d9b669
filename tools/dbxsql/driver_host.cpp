#include "tools/dbxsql/driver_host.h"

#include <unistd.h>

#include <climits>

#include "hostkit/driver_library.h"

namespace bwk::dbxsql {

std::string DefaultDriverPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return hostkit::kDriverFileName;
  std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + hostkit::kDriverFileName;
}

Held<ISQLDriver> LoadDriver(const std::string& path, std::string& error) {
  const GetSQLDriverFunc entry = hostkit::LoadDriverEntry(path, error);
  if (!entry) return {};
  return hostkit::NewDriver(entry, nullptr, nullptr, error);
}

}  // namespace bwk::dbxsql
