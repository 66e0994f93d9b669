/*
 * Reads the locale's number separators and swaps separator characters in number texts.
 */
#include "utils/translate_chars.h"

#include <clocale>
#include <cstring>

namespace bwk {
namespace {

// Covers both an empty separator and a multibyte one, since neither fits a char.
char SingleByteOr(const char* text, char fallback) {
  return text != nullptr && std::strlen(text) == 1 ? text[0] : fallback;
}

}  // namespace

SeparatorPair ReadLocaleSeparators() {
  const std::lconv* conventions = std::localeconv();
  return {SingleByteOr(conventions->thousands_sep, ServerSeparators[0]),
          SingleByteOr(conventions->decimal_point, ServerSeparators[1])};
}

// Read once, when the library's static objects are set up at load.
const SeparatorPair LocaleSeparators = ReadLocaleSeparators();

std::string TranslateChars(std::string_view text, SeparatorPair from, SeparatorPair to) {
  std::string result(text);
  for (char& c : result) {
    if (c == '\0') break;
    // The else-if changes each byte at most once: swapping the pair turns "1,234.5" into
    // "1.234,5".
    if (c == from[1]) {
      c = to[1];
    } else if (c == from[0]) {
      c = to[0];
    }
  }
  return result;
}

}  // namespace bwk
