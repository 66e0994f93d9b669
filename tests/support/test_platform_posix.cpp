#include <dlfcn.h>
#include <stdlib.h>

#include <stdexcept>

#include "tests/support/test_platform.h"

namespace bwk::test {

void SetEnvironment(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
}

void UnsetEnvironment(const char* name) {
  ::unsetenv(name);
}

void* LoadLibraryExport(const std::string& path, const char* name) {
  void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) throw std::runtime_error("dlopen " + path + ": " + ::dlerror());
  void* entry = ::dlsym(lib, name);
  if (!entry) throw std::runtime_error("dlsym " + std::string(name) + ": " + ::dlerror());
  return entry;
}

}  // namespace bwk::test
