// The library's one export: it hands the host a new driver object.
#include "dbxpress.h"
#include "driver/driver.h"

#ifdef _WIN32
// Linked with --kill-at, so the export carries no stdcall decoration.
#define BWK_EXPORT __declspec(dllexport)
#else
#define BWK_EXPORT __attribute__((visibility("default")))
#endif

extern "C" BWK_EXPORT SQLResult DBX_CALL
getSQLDriverPOSTGRESQL(const char* /*VendorLib*/, const char* /*ResourceFile*/, ISQLDriver** Obj) {
  if (!Obj) return SQL_ERROR;
  *Obj = nullptr;
  try {
    *Obj = new bwk::TBWKISQLDriver();
    return SQL_SUCCESS;
  } catch (...) {
    return SQL_ERROR;
  }
}
