// Loading the driver with dlopen.
#include <dlfcn.h>

#include "hostkit/driver_library.h"

namespace bwk::hostkit {

// The handle is not kept, but the library stays open, as the returned pointer leads into its code.
GetSQLDriverFunc LoadDriverEntry(const std::string& path, std::string& error) {
  // A name without a slash would make dlopen search the system's places.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves the library's functions here, so a missing one fails the load and not a
  // later call. RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    error = "cannot load the driver " + path + ": " + dlerror();
    return nullptr;
  }
  void* entry = dlsym(library, kDriverEntryName);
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
  // Success without an object counts as failure too, and an object that came with an error code is
  // released.
  if (rc != SQL_SUCCESS || !driver) {
    error = std::string(kDriverEntryName) + " returned " + std::to_string(rc) + " and no driver";
    driver.reset();
  }
  return driver;
}

}  // namespace bwk::hostkit
