// The value getters of the cursor: each checks the column and the current
// row, reports a null value, and converts the server's text into what the
// host asked for. The common forms go through the one-pass readers of
// fast_text; any other text through the general conversions, which report
// what they cannot read.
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

// A converted value copied into the host's buffer, or the reason there is
// none.
template <class T>
Status Deliver(const Result<T>& value, void* out) {
  if (!value.Ok()) return value.Failure();
  std::memcpy(out, &*value, sizeof(T));
  return {};
}

// A date or time getter's refusal of `text`: the text names the value and
// the reason, and the host is told of an invalid format.
Status DateTimeRefusal(std::string_view text, DateTimeTarget target, DateTimeFault fault) {
  return Status::InvalidFormat(DateTimeFaultText(text, target, fault));
}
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
  // The BLOB readers take the length from the client library themselves:
  // no need to measure a value that may be very long.
  const char* text;
  if (!CellValue(columnNumber, value, isBlank, text, status)) return -1;
  return columnNumber - 1;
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
  return Guarded(ErrorText, [&]() -> Status {
    if (Fields[ColumnNumber - 1].LogicalType == fldBOOL) {
      bool fast;
      if (TryTextToBoolean(text, fast)) {
        *static_cast<std::uint8_t*>(Value) = fast ? 1 : 0;
        return {};
      }
      Result<bool> truth = TextToBoolean(text);
      if (!truth.Ok()) return truth.Failure();
      *static_cast<std::uint8_t*>(Value) = *truth ? 1 : 0;
      return {};
    }
    std::int32_t v;
    if (!TryTextToInt32(text, v)) {
      Result<std::int32_t> general = TextToInteger(text);
      if (!general.Ok()) return general.Failure();
      v = *general;
    }
    const auto low = static_cast<std::int16_t>(v);
    std::memcpy(Value, &low, sizeof low);
    return {};
  });
}

SQLResult TBWKISQLCursor::getLong(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  const char* text;
  if (!CellValue(ColumnNumber, Value, IsBlank, text, status)) return status;
  std::int32_t v;
  if (TryTextToInt32(text, v)) {
    std::memcpy(Value, &v, sizeof v);
    return SQL_SUCCESS;
  }
  return Guarded(ErrorText, [&] { return Deliver(TextToInteger(text), Value); });
}

SQLResult TBWKISQLCursor::getDouble(std::uint16_t ColumnNumber, void* Value,
                                    std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status)) return status;
  const bool money = Fields[ColumnNumber - 1].SubType == fldstMONEY;
  double v;
  if (!money && TryTextToDouble(text, v)) {
    std::memcpy(Value, &v, sizeof v);
    return SQL_SUCCESS;
  }
  return Guarded(ErrorText, [&] {
    return Deliver(money ? MoneyTextToDouble(text) : TextToDouble(text), Value);
  });
}

SQLResult TBWKISQLCursor::getBcd(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status)) return status;
  // The record is packed (byte aligned), and the fast reader writes it only
  // when it takes the text.
  if (TryTextToBcd(text, *static_cast<TBcd*>(Value))) return SQL_SUCCESS;
  return Guarded(ErrorText, [&] { return Deliver(TextToBcd(text), Value); });
}

SQLResult TBWKISQLCursor::getTimeStamp(std::uint16_t ColumnNumber, void* Value,
                                       std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status)) return status;
  // As in getBcd: a packed record, written by the fast reader only when it
  // takes the text.
  if (TryTextToTimeStamp(text, *static_cast<TSQLTimeStamp*>(Value))) return SQL_SUCCESS;
  return Guarded(ErrorText, [&]() -> Status {
    TSQLTimeStamp v;
    const DateTimeFault fault = TextToTimeStamp(text, v, Dates);
    if (fault != DateTimeFault::kNone) {
      return DateTimeRefusal(text, DateTimeTarget::kTimeStamp, fault);
    }
    std::memcpy(Value, &v, sizeof v);
    return {};
  });
}

SQLResult TBWKISQLCursor::getTime(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status, kTimeOrDateWidth)) return status;
  std::int32_t fast;
  if (TryTextToTimeOfDay(text, fast)) {
    std::memcpy(Value, &fast, sizeof fast);
    return SQL_SUCCESS;
  }
  return Guarded(ErrorText, [&]() -> Status {
    std::int32_t ms;
    const DateTimeFault fault = TextToTimeOfDay(text, ms, Dates);
    if (fault != DateTimeFault::kNone) return DateTimeRefusal(text, DateTimeTarget::kTime, fault);
    std::memcpy(Value, &ms, sizeof ms);
    return {};
  });
}

SQLResult TBWKISQLCursor::getDate(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status, kTimeOrDateWidth)) return status;
  std::int32_t fast;
  if (TryTextToDayNumber(text, fast)) {
    std::memcpy(Value, &fast, sizeof fast);
    return SQL_SUCCESS;
  }
  return Guarded(ErrorText, [&]() -> Status {
    std::int32_t day;
    const DateTimeFault fault = TextToDayNumber(text, day, Dates);
    if (fault != DateTimeFault::kNone) return DateTimeRefusal(text, DateTimeTarget::kDate, fault);
    std::memcpy(Value, &day, sizeof day);
    return {};
  });
}

SQLResult TBWKISQLCursor::getBytes(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank) {
  SQLResult status;
  std::string_view text;
  if (!Cell(ColumnNumber, Value, IsBlank, text, status)) return status;
  const auto capacity = static_cast<std::size_t>(Fields[ColumnNumber - 1].Length);
  if (DecodeHexByteaInto(text, '\\', static_cast<std::uint8_t*>(Value), capacity) >= 0) {
    return SQL_SUCCESS;
  }
  return Guarded(ErrorText, [&] {
    std::vector<std::uint8_t> bytes = UnescapeBytea(text, '\\');
    std::size_t n = std::min<std::size_t>(bytes.size(), capacity);
    if (n) std::memcpy(Value, bytes.data(), n);
    return SQL_SUCCESS;
  });
}

}  // namespace bwk
