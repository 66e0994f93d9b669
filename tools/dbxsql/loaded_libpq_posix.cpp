#include <dlfcn.h>

#include "tools/dbxsql/loaded_libpq.h"

namespace bwk::dbxsql {

void* LoadedLibpqEntry(const char* name) {
  // RTLD_NOLOAD: the copy already in the process, found by its soname.
  void* libpq = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
  return libpq ? dlsym(libpq, name) : nullptr;
}

}  // namespace bwk::dbxsql
