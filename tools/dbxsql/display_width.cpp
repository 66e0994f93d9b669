#include "tools/dbxsql/display_width.h"

#include <algorithm>
#include <cwchar>

#include "tools/dbxsql/character_columns.h"

namespace bwk::dbxsql {
namespace {

struct Character {
  std::size_t bytes = 1;
  std::size_t columns = 0;
};

// The character at `text[i]`, as the locale reads it; bytes that are no
// character of the locale count as UTF-8 would, one at a time.
Character CharacterAt(std::string_view text, std::size_t i, std::mbstate_t& state) {
  wchar_t c = 0;
  const std::size_t n = std::mbrtowc(&c, text.data() + i, text.size() - i, &state);
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0 ||
      (c >= 0x80 && CharacterColumns(c) < 0 && (static_cast<unsigned char>(text[i]) & 0x80))) {
    state = {};
    return {1, (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1u : 0u};
  }
  const int columns = CharacterColumns(c);
  return {n, columns < 0 ? 1u : static_cast<std::size_t>(columns)};
}

// True when every byte is below 0x80. Such a text takes a column a byte in
// every locale a terminal runs in (they all read those bytes as ASCII, and
// a control character, which wcwidth does not know, counts one), so most
// values are measured without asking the locale.
bool IsAscii(std::string_view text) {
  unsigned char any = 0;
  for (char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  if (IsAscii(text)) return text.size();
  std::size_t width = 0;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < text.size();) {
    const Character c = CharacterAt(text, i, state);
    width += c.columns;
    i += c.bytes;
  }
  return width;
}

std::size_t FittingBytes(std::string_view text, std::size_t width) {
  if (IsAscii(text)) return std::min(text.size(), width);
  std::size_t used = 0;
  std::mbstate_t state{};
  std::size_t i = 0;
  while (i < text.size()) {
    const Character c = CharacterAt(text, i, state);
    if (used + c.columns > width) break;
    used += c.columns;
    i += c.bytes;
  }
  return i;
}

}  // namespace bwk::dbxsql
