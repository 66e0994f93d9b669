// Byte values (bytea and varbit) as the server prints them.
#ifndef BWK_CONVERT_BYTEA_TEXT_H
#define BWK_CONVERT_BYTEA_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bwk {

// Decodes a byte value text. Reading stops at a NUL byte.
//
// Hex form: a text that begins with `escape` and "x" is read as pairs of hex
// digits of either case. Decoding stops at the first pair that is not two
// hex digits, so an odd last digit or a stray character ends the value there.
//
// Escape form, any other text: a byte other than `escape` stands for itself;
// `escape` and a non-digit stand for that character (two escapes for one);
// `escape` and one to three decimal digits stand for one byte, the digits
// read in base 8 and cut to their low 8 bits. An `escape` at the very end
// stands for itself.
std::vector<std::uint8_t> UnescapeBytea(std::string_view text, char escape);

// The first bytes of a hex form text (`escape`, "x", then the digits) as
// UnescapeBytea reads them, written straight into `out`: at most
// `capacity`. Returns how many were written, or -1 when `text` is not in
// the hex form. This is the form the server prints by default, and a
// getter's common case: it reads a value without building it elsewhere
// first.
std::ptrdiff_t DecodeHexByteaInto(std::string_view text, char escape, std::uint8_t* out,
                                  std::size_t capacity);

}  // namespace bwk

#endif  // BWK_CONVERT_BYTEA_TEXT_H
