/*
 * Fills a TypedValue from either client and hashes it. ConvertText takes libpq's text and GetTyped
 * calls the driver's getter, and for a given kind both write the same field, which HashOf then
 * reads. The three switches therefore have to agree on each kind's field, or equal data would give
 * different digests. A TypedValue is reused between values, so only the field of the current kind
 * is meaningful.
 */
#include "bench/src/typed_values.h"

#include <bit>
#include <cstring>
#include <functional>

#include "bench/src/decimal.h"
#include "bench/src/hand_values.h"

namespace bwk::bench {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  // The result depends on the order of the calls, so the same values in other columns give another
  // row hash.
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}

std::uint64_t HashOf(Kind kind, const TypedValue& v) {
  // Comes before the switch because a null value's field may still hold an earlier value.
  if (v.null) return 0x6E756C6Cull;
  switch (kind) {
    case Kind::kInt16:
      // The first argument is a seed per field type, so a 16-bit 5 and a 32-bit 5 hash
      // differently. Dates and times share the seed of kInt32, as they share its field.
      return Mix(1, static_cast<std::uint16_t>(v.int16));
    case Kind::kInt32:
    case Kind::kDate:
    case Kind::kTime:
      return Mix(2, static_cast<std::uint32_t>(v.int32));
    case Kind::kBoolean:
      return Mix(3, v.boolean);
    case Kind::kDecimal: {
      const ScaledDecimal d = BcdToScaled(v.decimal);
      // Both parts are hashed: 15 with 1 place and 150 with 2 places give different results.
      return Mix(Mix(4, static_cast<std::uint64_t>(d.unscaled)),
                 static_cast<std::uint64_t>(d.places));
    }
    case Kind::kDouble:
      return Mix(5, std::bit_cast<std::uint64_t>(v.number));
    case Kind::kTimeStamp: {
      const TSQLTimeStamp& t = v.stamp;
      std::uint64_t h = Mix(6, static_cast<std::uint64_t>(t.Year));
      for (std::uint64_t f : {t.Month, t.Day, t.Hour, t.Minute, t.Second}) h = Mix(h, f);
      return Mix(h, t.Fractions);
    }
    case Kind::kText:
      // The view ends at the first NUL, so the rest of a longer earlier text is left out. Bytes
      // may contain zeros, which is why they go by byteCount instead.
      return Mix(7, std::hash<std::string_view>{}(v.text));
    case Kind::kBytes:
      return Mix(8, std::hash<std::string_view>{}(
                        std::string_view(reinterpret_cast<const char*>(v.bytes), v.byteCount)));
  }
  return 0;
}

// The hand conversion of one text of a kind into `v`.
void ConvertText(Kind kind, std::string_view text, TypedValue& v) {
  // Leaves v.null alone: the caller sets it first and calls this for values that are not null.
  switch (kind) {
    case Kind::kInt16:
      v.int16 = hand::Int16(text);
      break;
    case Kind::kInt32:
      v.int32 = hand::Int32(text);
      break;
    case Kind::kDecimal:
      v.decimal = hand::Decimal(text);
      break;
    case Kind::kText:
      hand::Text(v.text, sizeof v.text, text);
      break;
    case Kind::kTimeStamp:
      v.stamp = hand::TimeStamp(text);
      break;
    case Kind::kBoolean:
      v.boolean = hand::Boolean(text);
      break;
    case Kind::kDouble:
      v.number = hand::Double(text);
      break;
    case Kind::kDate:
      v.int32 = hand::DayNumber(text);
      break;
    case Kind::kTime:
      v.int32 = hand::TimeOfDay(text);
      break;
    case Kind::kBytes:
      v.byteCount = hand::Bytes(v.bytes, sizeof v.bytes, text);
      break;
  }
}

// The getter of each kind, as a host calls it.
SQLResult GetTyped(ISQLCursor* c, std::uint16_t column, Kind kind, TypedValue& v,
                   std::uint32_t bytesLength) {
  std::int32_t blank = 0;
  SQLResult rc = SQL_SUCCESS;
  std::uint8_t wide[8];  // getDate and getTime clear eight bytes
  switch (kind) {
    case Kind::kInt16:
      rc = c->getShort(column, &v.int16, &blank);
      break;
    case Kind::kBoolean:
      rc = c->getShort(column, &v.boolean, &blank);
      break;
    case Kind::kInt32:
      rc = c->getLong(column, &v.int32, &blank);
      break;
    case Kind::kDecimal:
      rc = c->getBcd(column, &v.decimal, &blank);
      break;
    case Kind::kText:
      rc = c->getString(column, v.text, &blank);
      break;
    case Kind::kTimeStamp:
      rc = c->getTimeStamp(column, &v.stamp, &blank);
      break;
    case Kind::kDouble:
      rc = c->getDouble(column, &v.number, &blank);
      break;
    case Kind::kDate:
      rc = c->getDate(column, wide, &blank);
      // A date or time is the first four bytes of the buffer. Passing &v.int32 itself would let
      // the getter clear four bytes beyond it.
      std::memcpy(&v.int32, wide, sizeof v.int32);
      break;
    case Kind::kTime:
      rc = c->getTime(column, wide, &blank);
      std::memcpy(&v.int32, wide, sizeof v.int32);
      break;
    case Kind::kBytes:
      rc = c->getBytes(column, v.bytes, &blank);
      // getBytes reports no count of its own, so the length described for the column stands in:
      // 1000 for a 1000-byte column.
      v.byteCount = bytesLength;
      break;
  }
  v.null = blank != 0;
  // The code is returned unchecked; the caller has to test it before using `v`.
  return rc;
}

}  // namespace bwk::bench
