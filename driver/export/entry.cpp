// The library's one export: it hands the host a new driver object.
#include "dbxpress.h"
#include "driver/driver.h"

extern "C" __attribute__((visibility("default"))) SQLResult DBX_CALL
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
