// The metadata object's options: two names the host keeps here, and fixed
// facts about the server.
#include <algorithm>
#include <cstring>

#include "driver/bounded_text.h"
#include "driver/interface_guard.h"
#include "driver/metadata.h"
#include "driver/server_call.h"
#include "session/run_query.h"

namespace bwk {
namespace {

// The length is reported in 16 signed bits. A text of 32767 characters plus its NUL makes 32768,
// which would wrap to -32768; it is reported as 32767.
std::int16_t ClampLength(std::size_t n) {
  return static_cast<std::int16_t>(std::min<std::size_t>(n, 32767));
}

// A text and its NUL, cut to `maxLength` characters. `Length` counts the
// characters written, plus the NUL when `countNul` is set.
SQLResult WriteText(const std::string& text, void* value, std::int16_t maxLength,
                    std::int16_t* length, bool countNul) {
  if (!value || !length) return SQL_ERROR;
  // With room enough, "sales" gives a length of 6 when the NUL is counted and 5 when it is not.
  std::size_t n = CopyOptionText(text, static_cast<char*>(value), maxLength);
  *length = ClampLength(n + (countNul ? 1 : 0));
  return SQL_SUCCESS;
}

// T sets how many bytes are written, so the host's buffer must hold sizeof(T); memcpy asks no
// alignment of it.
template <class T>
SQLResult WriteFixed(T fact, void* value, std::int16_t* length) {
  if (!value || !length) return SQL_ERROR;
  std::memcpy(value, &fact, sizeof fact);
  *length = sizeof fact;
  return SQL_SUCCESS;
}

}  // namespace

SQLResult TBWKISQLMetaData::SetOption(std::int32_t Option, std::intptr_t Value) {
  // Only the two name options read Value as a text; for any other it is never dereferenced, and
  // the call succeeds without effect. A null pointer empties the name.
  const char* text = reinterpret_cast<const char*>(Value);
  return Guarded(ErrorText, [&] {
    if (Option == metaCatalogName) CatalogName = text ? text : "";
    if (Option == metaSchemaName) SchemaName = text ? text : "";
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLMetaData::GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                      std::int16_t* Length) {
  switch (Option) {
    case metaCatalogName:
      return WriteText(CatalogName, PropValue, MaxLength, Length, true);
    case metaSchemaName:
      return WriteText(SchemaName, PropValue, MaxLength, Length, true);
    case metaDatabaseName:
      // Unlike the other texts here, the database name is reported without its NUL in the length.
      return WriteText(Connection->Session().DatabaseName(), PropValue, MaxLength, Length, false);
    case metaDatabaseVersion:
      return DatabaseVersionOption(static_cast<char*>(PropValue), MaxLength, Length);
    case metaIsolationLevel: {
      if (!PropValue) return SQL_ERROR;
      // Only level 2 is answered with 1. Length is not written, so it may be null here.
      std::int32_t serializable = Connection->IsolationLevel() == 2 ? 1 : 0;
      std::memcpy(PropValue, &serializable, sizeof serializable);
      return SQL_SUCCESS;
    }
    case metaSupportsTransaction:
    case metaProcSupportsCursor:
    case metaProcSupportsCursors:
      return WriteFixed<std::uint8_t>(1, PropValue, Length);
    case metaMaxObjectNameLength:
      return WriteFixed<std::int32_t>(32, PropValue, Length);
    case metaMaxColumnsInTable:
      return WriteFixed<std::int32_t>(1600, PropValue, Length);
    case metaMaxColumnsInSelect:
    case metaMaxRowSize:
      return WriteFixed<std::int32_t>(2147483647, PropValue, Length);
    case metaObjectQuoteChar:
      // A length of 0 says there is no quote character; PropValue is not touched and may be null.
      if (!Length) return SQL_ERROR;
      *Length = 0;
      return SQL_SUCCESS;
    case metaSqlEscapeChar:
      return WriteFixed<std::uint8_t>('\\', PropValue, Length);
    // Not the option metaSupportsTransaction above, which is answered with 1.
    case metaSupportsTransactions:
      return WriteFixed<std::uint8_t>(0, PropValue, Length);
    // Succeeds without writing anything, so the host's buffer and length keep what they held.
    case metaMaxSqlLength:
    default:
      return SQL_SUCCESS;
  }
}

// The version text of "select pg_catalog.version()"; an empty text when the statement
// fails, which leaves its reason in ErrorText but does not fail the option.
SQLResult TBWKISQLMetaData::DatabaseVersionOption(char* value, std::int16_t maxLength,
                                                  std::int16_t* length) {
  if (!value || !length) return SQL_ERROR;
  return GuardedServerCall(Connection->Session(), ErrorText, [&] {
    ErrorText.clear();
    Result<std::string> version = Connection->Session().VersionText();
    // Report is called only to fill ErrorText; its result code is dropped. The host then gets an
    // empty text with a length of 1, the NUL alone.
    if (!version.Ok()) Report(version.Failure(), ErrorText);
    return WriteText(version.Ok() ? *version : std::string(), value, maxLength, length, true);
  });
}

}  // namespace bwk
