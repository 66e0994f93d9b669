// Integer value texts: the server's int2, int4, int8 and oid output, and the
// octal digits of escaped byte values.
#ifndef BWK_CONVERT_INTEGER_TEXT_H
#define BWK_CONVERT_INTEGER_TEXT_H

#include <cstdint>
#include <string_view>

#include "common/status.h"

namespace bwk {

// The accepted form is an optional "+" or "-" followed by decimal digits and
// nothing else: no blanks, no base prefix. A text of any other form, or one
// whose value does not fit the result type, fails with
// "'text' is not a valid integer value".
Result<std::int32_t> TextToInteger(std::string_view text);
Result<std::int64_t> TextToInt64(std::string_view text);

// Oids are unsigned 32-bit: values up to 4294967295 convert, a "-" sign
// does not.
Result<std::uint32_t> TextToOid(std::string_view text);

// The sum of each character's digit value times `base` to the power of its
// position counted from the right. "0" to "9" count their distance from "0"
// and are not checked against the base (so "8" and "9" count 8 and 9 in
// base 8); letters count 10 upwards, either case. Any other character fails
// as TextToInteger does. The sum wraps at 32 bits.
Result<std::int32_t> TextToIntBase(std::string_view text, int base);

}  // namespace bwk

#endif  // BWK_CONVERT_INTEGER_TEXT_H
