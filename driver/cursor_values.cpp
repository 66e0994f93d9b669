// The value getters of the cursor: each checks the column and the current
// row, reports a null value, and converts the server's text into what the
// host asked for.
#include <algorithm>
#include <cstring>

#include "convert/bcd_text.h"
#include "convert/boolean_text.h"
#include "convert/bytea_text.h"
#include "convert/datetime_error.h"
#include "convert/datetime_text.h"
#include "convert/float_text.h"
#include "convert/integer_text.h"
#include "driver/cursor.h"
#include "driver/interface_guard.h"

namespace bwk {
namespace {
// getTime and getDate clear two 32-bit words, null or not, then fill the
// first one.
constexpr std::size_t kTimeOrDateWidth = 8;
}  // namespace

int TBWKISQLCursor::BeginGet(std::uint16_t columnNumber, void* value, std::int32_t* isBlank,
                             SQLResult& status, std::size_t clearBytes) {
  status = SQL_ERROR;
  int c = Column(columnNumber);
  if (c < 0) return -1;
  if (!value || !isBlank) {
    ErrorText = "No buffer for the value or for its null flag.";
    return -1;
  }
  if (CurrentRow < 0 || CurrentRow >= RowCount) {
    ErrorText = "No current row.";
    return -1;
  }
  *isBlank = Libpq.PQgetisnull(ResultHandle.get(), CurrentRow, c);
  if (clearBytes) std::memset(value, 0, clearBytes);
  if (*isBlank) {
    status = SQL_SUCCESS;
    return -1;
  }
  return c;
}

SQLResult TBWKISQLCursor::RefuseDateTime(const char* text, DateTimeTarget target,
                                         DateTimeFault fault) {
  ErrorText = DateTimeFaultText(text, target, fault);
  return DBXERR_INVALIDFORMAT;
}

const char* TBWKISQLCursor::Value(int column) const {
  return Libpq.PQgetvalue(ResultHandle.get(), CurrentRow, column);
}

int TBWKISQLCursor::ValueLength(int column) const {
  return Libpq.PQgetlength(ResultHandle.get(), CurrentRow, column);
}

SQLResult TBWKISQLCursor::getString(std::uint16_t ColumnNumber, void* Value_,
                                    std::int32_t* IsBlank) {
  return Guarded(ErrorText, [&] {
    SQLResult status;
    int c = BeginGet(ColumnNumber, Value_, IsBlank, status);
    if (c < 0) return status;
    // Never more than the described length, which no value of this result
    // exceeds for a string column.
    std::size_t n =
        std::min<std::size_t>(ValueLength(c), static_cast<std::size_t>(Fields[c].Length));
    char* out = static_cast<char*>(Value_);
    std::memcpy(out, Value(c), n);
    out[n] = '\0';
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getShort(std::uint16_t ColumnNumber, void* Value_,
                                   std::int32_t* IsBlank) {
  return Guarded(ErrorText, [&] {
    SQLResult status;
    int c = BeginGet(ColumnNumber, Value_, IsBlank, status);
    if (c < 0) return status;
    if (Fields[c].LogicalType == fldBOOL) {
      *static_cast<std::uint8_t*>(Value_) = TextToBoolean(Value(c)) ? 1 : 0;
    } else {
      auto v = static_cast<std::int16_t>(TextToInteger(Value(c)));
      std::memcpy(Value_, &v, sizeof v);
    }
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getLong(std::uint16_t ColumnNumber, void* Value_, std::int32_t* IsBlank) {
  return Guarded(ErrorText, [&] {
    SQLResult status;
    int c = BeginGet(ColumnNumber, Value_, IsBlank, status);
    if (c < 0) return status;
    std::int32_t v = TextToInteger(Value(c));
    std::memcpy(Value_, &v, sizeof v);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getDouble(std::uint16_t ColumnNumber, void* Value_,
                                    std::int32_t* IsBlank) {
  return Guarded(ErrorText, [&] {
    SQLResult status;
    int c = BeginGet(ColumnNumber, Value_, IsBlank, status);
    if (c < 0) return status;
    double v =
        Fields[c].SubType == fldstMONEY ? MoneyTextToDouble(Value(c)) : TextToDouble(Value(c));
    std::memcpy(Value_, &v, sizeof v);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getBcd(std::uint16_t ColumnNumber, void* Value_, std::int32_t* IsBlank) {
  return Guarded(ErrorText, [&] {
    SQLResult status;
    int c = BeginGet(ColumnNumber, Value_, IsBlank, status);
    if (c < 0) return status;
    TBcd v = TextToBcd(Value(c));
    std::memcpy(Value_, &v, sizeof v);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getTimeStamp(std::uint16_t ColumnNumber, void* Value_,
                                       std::int32_t* IsBlank) {
  return Guarded(ErrorText, [&] {
    SQLResult status;
    int c = BeginGet(ColumnNumber, Value_, IsBlank, status);
    if (c < 0) return status;
    TSQLTimeStamp v;
    DateTimeFault fault = TextToTimeStamp(Value(c), v);
    if (fault != DateTimeFault::kNone) {
      return RefuseDateTime(Value(c), DateTimeTarget::kTimeStamp, fault);
    }
    std::memcpy(Value_, &v, sizeof v);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getTime(std::uint16_t ColumnNumber, void* Value_, std::int32_t* IsBlank) {
  return Guarded(ErrorText, [&] {
    SQLResult status;
    int c = BeginGet(ColumnNumber, Value_, IsBlank, status, kTimeOrDateWidth);
    if (c < 0) return status;
    std::int32_t ms;
    DateTimeFault fault = TextToTimeOfDay(Value(c), ms);
    if (fault != DateTimeFault::kNone)
      return RefuseDateTime(Value(c), DateTimeTarget::kTime, fault);
    std::memcpy(Value_, &ms, sizeof ms);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getDate(std::uint16_t ColumnNumber, void* Value_, std::int32_t* IsBlank) {
  return Guarded(ErrorText, [&] {
    SQLResult status;
    int c = BeginGet(ColumnNumber, Value_, IsBlank, status, kTimeOrDateWidth);
    if (c < 0) return status;
    std::int32_t day;
    DateTimeFault fault = TextToDayNumber(Value(c), day);
    if (fault != DateTimeFault::kNone)
      return RefuseDateTime(Value(c), DateTimeTarget::kDate, fault);
    std::memcpy(Value_, &day, sizeof day);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCursor::getBytes(std::uint16_t ColumnNumber, void* Value_,
                                   std::int32_t* IsBlank) {
  return Guarded(ErrorText, [&] {
    SQLResult status;
    int c = BeginGet(ColumnNumber, Value_, IsBlank, status);
    if (c < 0) return status;
    std::vector<std::uint8_t> bytes =
        UnescapeBytea(std::string_view(Value(c), ValueLength(c)), '\\');
    std::size_t n = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(Fields[c].Length));
    if (n) std::memcpy(Value_, bytes.data(), n);
    return SQL_SUCCESS;
  });
}

}  // namespace bwk
