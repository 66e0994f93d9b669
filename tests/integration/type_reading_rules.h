// The representation rules a host can rely on, written down independently of
// the driver: what the getter of a column's logical type delivers for a value
// the server prints as a given text, and what the getter did deliver, both as
// one comparable text. The type test reads every type's edge values with
// them and compares the two.
#ifndef BWK_TESTS_INTEGRATION_TYPE_READING_RULES_H
#define BWK_TESTS_INTEGRATION_TYPE_READING_RULES_H

#include <cstdint>
#include <string>
#include <string_view>

#include "dbxpress.h"

namespace bwk::test {

// What the getter must deliver for a server text.
struct ExpectedCell {
  // No form in the host's records: the getter fails, and its error text
  // names the value.
  bool refused = false;
  // The value in the comparable form of its logical type (see Canonical*).
  std::string canonical;
  // For var-bytes, the number of bytes the getter writes.
  std::size_t bytes = 0;
};

// By logical type:
// - strings: the text, byte for byte;
// - booleans: 1 for "t", 0 for "f";
// - 16- and 32-bit integers: the number; one beyond the 32 bits (an oid
//   above 2147483647) is refused;
// - 64-bit integers and BCD: the decimal digits as printed, sign kept except
//   on zero; trailing fraction zeros are dropped where that is what it takes
//   to fit 64 digits, and NaN, infinities and anything longer are refused;
// - floats: the double nearest the text (money without "$" and ","), NaN and
//   the infinities included; a text beyond the double range is refused;
// - dates: the day number (0001-01-01 is day 1, earlier days 0 and below),
//   with BC years astronomical (1 BC is year 0);
// - times: milliseconds since midnight, fraction cut to milliseconds;
//   24:00:00 is 86,400,000;
// - timestamps: the fields as printed, the offset dropped, BC years
//   astronomical, fraction cut to milliseconds; infinities and years outside
//   -32768..32767 are refused;
// - var-bytes: the bytes of the hex text.
ExpectedCell Expect(std::uint16_t logicalType, std::uint16_t subType, std::string_view text);

// One getter call, the getter being the one the logical type calls for.
struct CellReading {
  SQLResult rc = 0;
  bool blank = false;
  // What was written, in the comparable form (empty when rc is not 0).
  std::string canonical;
  // The cursor's error text after the call.
  std::string error;
  // Nothing was written past what the getter may write.
  bool inBounds = true;
};

// Reads the current row's value of `column`. `length` is the column length
// the cursor reports; `bytes` the count a var-bytes value is expected to
// have (the getter reports none).
CellReading ReadCell(ISQLCursor* cursor, std::uint16_t column, std::uint16_t logicalType,
                     std::uint32_t length, std::size_t bytes);

// The result code a refused value gives: 4 for dates and times, 0xFFFF
// (an error raised in the conversion) for the others.
SQLResult RefusalCode(std::uint16_t logicalType);

}  // namespace bwk::test

#endif  // BWK_TESTS_INTEGRATION_TYPE_READING_RULES_H
