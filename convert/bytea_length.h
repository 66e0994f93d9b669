// The number of bytes a bytea value text decodes to, without decoding it.
#ifndef BWK_CONVERT_BYTEA_LENGTH_H
#define BWK_CONVERT_BYTEA_LENGTH_H

#include <cstddef>

namespace bwk {

// Counts as the decoder reads: "\x" followed by hex digits gives one byte per
// two digits; otherwise every character stands for one byte except an escape
// backslash, which stands with the character or up to three digits after it.
std::size_t DecodedByteaLength(const char* text);

}  // namespace bwk

#endif  // BWK_CONVERT_BYTEA_LENGTH_H
