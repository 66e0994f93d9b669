#include "tools/dbxsql/display_width.h"

#include <cwchar>

namespace bwk::dbxsql {

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < text.size();) {
    wchar_t c = 0;
    const std::size_t n = std::mbrtowc(&c, text.data() + i, text.size() - i, &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0 ||
        (c >= 0x80 && wcwidth(c) < 0 && (static_cast<unsigned char>(text[i]) & 0x80))) {
      // Not a character here: count it as UTF-8 would.
      width += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
      state = {};
      ++i;
      continue;
    }
    const int columns = wcwidth(c);
    width += columns < 0 ? 1 : static_cast<std::size_t>(columns);
    i += n;
  }
  return width;
}

}  // namespace bwk::dbxsql
