#include <windows.h>

#include "tools/dbxsql/loaded_libpq.h"

namespace bwk::dbxsql {

void* LoadedLibpqEntry(const char* name) {
  // A loaded module is found by its file name, wherever the driver loaded
  // it from; this neither loads a library nor takes a reference.
  HMODULE libpq = GetModuleHandleA("libpq.dll");
  return libpq ? reinterpret_cast<void*>(GetProcAddress(libpq, name)) : nullptr;
}

}  // namespace bwk::dbxsql
