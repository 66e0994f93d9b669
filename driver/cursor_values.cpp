// The value getters of the cursor: each checks the column and the current
// row, reports a null value, and converts the server's text into what the
// host asked for. The common forms go through the one-pass readers of
// fast_text; any other text through the general conversions, which raise
// (caught here) or report what they cannot read.
#include <algorithm>
#include <cstring>

#include "convert/bcd_text.h"
#include "convert/boolean_text.h"
#include "convert/bytea_text.h"
#include "convert/datetime_error.h"
#include "convert/datetime_text.h"
#include "convert/fast_text.h"
#include "convert/float_text.h"
#include "convert/integer_text.h"
#include "driver/bounded_text.h"
#include "driver/cursor.h"
#include "driver/interface_guard.h"

namespace bwk {
namespace {
// getTime and getDate clear two 32-bit words, null or not, then fill the
// first one.
constexpr std::size_t kTimeOrDateWidth = 8;
}  // namespace

SQLResult TBWKISQLCursor::RejectCell(std::uint16_t columnNumber, void* value,
                                     std::int32_t* isBlank) {
  return Guarded(ErrorText, [&] {
    if (Column(columnNumber) < 0) return SQL_ERROR;
    ErrorText =
        value && isBlank ? "No current row." : "No buffer for the value or for its null flag.";
    return SQL_ERROR;
  });
}

int TBWKISQLCursor::BeginGet(std::uint16_t columnNumber, void* value, std::int32_t* isBlank,
                             SQLResult& status) {
  std::string_view text;
  if (!Cell(columnNumber, value, isBlank, text, status)) return -1;
  return columnNumber - 1;
}

SQLResult TBWKISQLCursor::RefuseDateTime(std::string_view text, DateTimeTarget target,
                                         DateTimeFault fault) {
  ErrorText = DateTimeFaultText(text, target, fault);
  return DBXERR_INVALIDFORMAT;
}

const char* TBWKISQLCursor::CellText(int column) const {
  return Libpq.PQgetvalue(ResultHandle.get(), CurrentRow, column);
}

int TBWKISQLCursor::CellLength(int column) const {
  return Libpq.PQgetlength(ResultHandle.get(), CurrentRow, column);
}

SQLResult TBWKISQLCursor::getString(std::uint16_t ColumnNumber, void* Value,
                                    std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status)) return status;
  // Never more than the described length, which no value of a whole result
  // exceeds, nor any a streamed column's declaration allows.
  CopyWithNul(text, static_cast<char*>(Value),
              static_cast<std::size_t>(Fields[ColumnNumber - 1].Length));
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::getShort(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  const char* text;
  if (!CellValue(ColumnNumber, Value, IsBlank, text, status)) return status;
  return Guarded(ErrorText, [&] {
    if (Fields[ColumnNumber - 1].LogicalType == fldBOOL) {
      *static_cast<std::uint8_t*>(Value) = TextToBoolean(text) ? 1 : 0;
    } else {
      std::int32_t v;
      if (!TryTextToInt32(text, v)) v = TextToInteger(text);
      auto low = static_cast<std::int16_t>(v);
      std::memcpy(Value, &low, sizeof low);
    }
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getLong(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  const char* text;
  if (!CellValue(ColumnNumber, Value, IsBlank, text, status)) return status;
  std::int32_t v;
  if (!TryTextToInt32(text, v)) {
    SQLResult r = Guarded(ErrorText, [&] {
      v = TextToInteger(text);
      return SQL_SUCCESS;
    });
    if (r != SQL_SUCCESS) return r;
  }
  std::memcpy(Value, &v, sizeof v);
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::getDouble(std::uint16_t ColumnNumber, void* Value,
                                    std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status)) return status;
  return Guarded(ErrorText, [&] {
    double v = Fields[ColumnNumber - 1].SubType == fldstMONEY ? MoneyTextToDouble(text)
                                                              : TextToDouble(text);
    std::memcpy(Value, &v, sizeof v);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getBcd(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status)) return status;
  // The record is packed (byte aligned), and the fast reader writes it only
  // when it takes the text.
  if (TryTextToBcd(text, *static_cast<TBcd*>(Value))) return SQL_SUCCESS;
  return Guarded(ErrorText, [&] {
    const TBcd v = TextToBcd(text);
    std::memcpy(Value, &v, sizeof v);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getTimeStamp(std::uint16_t ColumnNumber, void* Value,
                                       std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status)) return status;
  // As in getBcd: a packed record, written by the fast reader only when it
  // takes the text.
  if (TryTextToTimeStamp(text, *static_cast<TSQLTimeStamp*>(Value))) return SQL_SUCCESS;
  return Guarded(ErrorText, [&] {
    TSQLTimeStamp v;
    DateTimeFault fault = TextToTimeStamp(text, v);
    if (fault != DateTimeFault::kNone)
      return RefuseDateTime(text, DateTimeTarget::kTimeStamp, fault);
    std::memcpy(Value, &v, sizeof v);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getTime(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status, kTimeOrDateWidth)) return status;
  return Guarded(ErrorText, [&] {
    std::int32_t ms;
    DateTimeFault fault = TextToTimeOfDay(text, ms);
    if (fault != DateTimeFault::kNone) return RefuseDateTime(text, DateTimeTarget::kTime, fault);
    std::memcpy(Value, &ms, sizeof ms);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getDate(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status, kTimeOrDateWidth)) return status;
  return Guarded(ErrorText, [&] {
    std::int32_t day;
    DateTimeFault fault = TextToDayNumber(text, day);
    if (fault != DateTimeFault::kNone) return RefuseDateTime(text, DateTimeTarget::kDate, fault);
    std::memcpy(Value, &day, sizeof day);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getBytes(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status)) return status;
  return Guarded(ErrorText, [&] {
    std::vector<std::uint8_t> bytes = UnescapeBytea(text, '\\');
    std::size_t n = std::min<std::size_t>(
        bytes.size(), static_cast<std::size_t>(Fields[ColumnNumber - 1].Length));
    if (n) std::memcpy(Value, bytes.data(), n);
    return SQL_SUCCESS;
  });
}

}  // namespace bwk
