#include "driver/metadata.h"

#include "driver/cursor.h"
#include "driver/error_text.h"
#include "driver/interface_guard.h"
#include "utils/run_query.h"

namespace bwk {

TBWKISQLMetaData::TBWKISQLMetaData(Ref<TBWKISQLConnection> connection)
    : Connection(std::move(connection)) {}

SQLResult TBWKISQLMetaData::OpenMetaDataCursor(const std::string& sql, ISQLCursor** Cursor) {
  if (!Cursor) return SQL_ERROR;
  *Cursor = nullptr;
  return Guarded(ErrorText, [&] {
    ErrorText.clear();
    ResultPtr result;
    if (!RunQuery(Connection->ConnHandle, sql, kAcceptTuplesOk, result, ErrorText)) {
      return SQL_ERROR;
    }
    *Cursor = TBWKISQLCursor::ForMetaData(Connection, std::move(result), sql);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLMetaData::getErrorMessage(char* Error) {
  return CopyErrorText(ErrorText, Error);
}

SQLResult TBWKISQLMetaData::getErrorMessageLen(std::uint16_t* ErrorLen) {
  return ReportErrorLength(ErrorText, ErrorLen);
}

}  // namespace bwk
