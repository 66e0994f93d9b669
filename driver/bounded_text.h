// Every text the driver writes into a host's buffer goes through here: the
// buffer's size is always one the host gave or a length the driver reported
// before, and the text is cut to it with its NUL kept.
#ifndef BWK_DRIVER_BOUNDED_TEXT_H
#define BWK_DRIVER_BOUNDED_TEXT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bwk {

// Copies at most `limit` characters of `text` into `out` and a NUL after
// them; `out` must hold `limit` + 1 bytes. Returns the characters copied.
inline std::size_t CopyWithNul(std::string_view text, char* out, std::size_t limit) {
  const std::size_t n = std::min(text.size(), limit);
  text.copy(out, n);
  out[n] = '\0';
  return n;
}

// The same for an option's buffer of `maxLength` characters as the host
// gives it (a negative size holds none).
inline std::size_t CopyOptionText(std::string_view text, char* out, std::int16_t maxLength) {
  return CopyWithNul(text, out, static_cast<std::size_t>(std::max<std::int16_t>(maxLength, 0)));
}

}  // namespace bwk

#endif  // BWK_DRIVER_BOUNDED_TEXT_H
