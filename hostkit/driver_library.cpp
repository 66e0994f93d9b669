// Loading the driver through the operating-system layer: dlopen and dlsym
// on POSIX systems, LoadLibraryEx and GetProcAddress on Windows.
#include "hostkit/driver_library.h"

#include "port/platform.h"

namespace bwk::hostkit {
namespace {

#if defined(_WIN32)
constexpr const char* kPathSeparators = "\\/";
constexpr const char* kHere = ".\\";
#else
constexpr const char* kPathSeparators = "/";
constexpr const char* kHere = "./";
#endif

}  // namespace

GetSQLDriverFunc LoadDriverEntry(const std::string& path, std::string& error) {
  // A name without a directory would make the system search its places.
  const std::string file =
      path.find_first_of(kPathSeparators) == std::string::npos ? kHere + path : path;
  platform::LibraryHandle library = platform::OpenLibrary(file);
  if (!library) {
    error = "cannot load the driver " + path + ": " + platform::LibraryErrorText();
    return nullptr;
  }
  void* entry = platform::LibrarySymbol(library, kDriverEntryName);
  if (!entry) {
    error = path + " has no " + kDriverEntryName;
    return nullptr;
  }
  return reinterpret_cast<GetSQLDriverFunc>(entry);
}

Held<ISQLDriver> NewDriver(GetSQLDriverFunc entry, const char* vendorLib, const char* resourceFile,
                           std::string& error) {
  Held<ISQLDriver> driver;
  const SQLResult rc = entry(vendorLib, resourceFile, driver.Out());
  if (rc != SQL_SUCCESS || !driver) {
    error = std::string(kDriverEntryName) + " returned " + std::to_string(rc) + " and no driver";
    driver.reset();
  }
  return driver;
}

}  // namespace bwk::hostkit
