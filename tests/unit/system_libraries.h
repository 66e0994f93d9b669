// Real shared objects of this machine that the loader tests copy into their
// fixtures.
#ifndef BWK_TESTS_UNIT_SYSTEM_LIBRARIES_H
#define BWK_TESTS_UNIT_SYSTEM_LIBRARIES_H

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace bwk::test_support {

// The file behind the libpq.so.5 that the build found.
inline std::string RealLibpqPath() {
  return std::filesystem::canonical(BWK_LIBPQ_BUILD_DIR "/libpq.so.5").string();
}

// The C library this process runs with: a shared object of this machine
// whose soname is not libpq's.
inline std::string CLibraryPath() {
  void* handle = ::dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  link_map* map = nullptr;
  if (!handle || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    throw std::runtime_error("the C library is not loaded");
  }
  std::string path = std::filesystem::canonical(map->l_name).string();
  ::dlclose(handle);
  return path;
}

}  // namespace bwk::test_support

#endif  // BWK_TESTS_UNIT_SYSTEM_LIBRARIES_H
