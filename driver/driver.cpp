/*
 * Creates the host's connections, each built with a counted reference to this driver, and stores
 * the one option it knows, the BLOB size.
 */
#include "driver/driver.h"

#include <cstring>

#include "driver/connection.h"
#include "driver/interface_guard.h"

namespace bwk {

namespace {}

SQLResult TBWKISQLDriver::getSQLConnection(ISQLConnection** Conn) {
  if (!Conn) return DBXERR_NOMEMORY;
  *Conn = nullptr;
  // No exception may reach the host: whatever the constructor throws becomes DBXERR_NOMEMORY, with
  // *Conn still null.
  try {
    *Conn = new TBWKISQLConnection(Ref<TBWKISQLDriver>::Share(this));
    return SQL_SUCCESS;
  } catch (...) {
    return DBXERR_NOMEMORY;
  }
}

SQLResult TBWKISQLDriver::SetOption(std::int32_t Option, std::intptr_t Value) {
  if (Option == drvBlobSize) BlobSize_ = static_cast<std::int32_t>(Value);
  return SQL_SUCCESS;
}

SQLResult TBWKISQLDriver::GetOption(std::int32_t Option, void* PropValue, std::int16_t,
                                    std::int16_t* Length) {
  if (Option == drvBlobSize) {
    if (!PropValue || !Length) return SQL_ERROR;
    std::int32_t v = BlobSize_;
    std::memcpy(PropValue, &v, sizeof v);
    *Length = sizeof v;
    return SQL_SUCCESS;
  }
  // Other options succeed with length -1 and PropValue untouched.
  if (Length) *Length = -1;
  return SQL_SUCCESS;
}

}  // namespace bwk
