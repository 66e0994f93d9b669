// Number separators: the pair the server writes and the pair of the
// process locale, and the translation of a number text from one to the other.
#ifndef BWK_UTILS_TRANSLATE_CHARS_H
#define BWK_UTILS_TRANSLATE_CHARS_H

#include <array>
#include <string>
#include <string_view>

namespace bwk {

// Element 0 is the thousand separator, element 1 the decimal separator.
using SeparatorPair = std::array<char, 2>;

// What the server writes in numbers.
inline constexpr SeparatorPair ServerSeparators{',', '.'};

// The process locale's separators as the library found them when it was
// loaded; a later change of the locale is not seen.
extern const SeparatorPair LocaleSeparators;

// The current LC_NUMERIC separators. A separator the locale leaves empty or
// spells with more than one byte is taken as the server's.
SeparatorPair ReadLocaleSeparators();

// A copy of `text` in which every from[1] becomes to[1] and every other
// from[0] becomes to[0], both at once, so that swapping the pair works.
// Translation stops at a NUL byte; what follows is copied as it is.
std::string TranslateChars(std::string_view text, SeparatorPair from, SeparatorPair to);

}  // namespace bwk

#endif  // BWK_UTILS_TRANSLATE_CHARS_H
