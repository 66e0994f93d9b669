/*
 * Cuts a text at a delimiter in one forward pass, copying each piece.
 */
#include "utils/split_text.h"

namespace bwk {

std::vector<std::string> SplitText(std::string_view text, char delimiter) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> pieces;
  pieces.reserve(10);
  std::size_t start = 0;
  for (std::size_t pos = text.find(delimiter); pos != std::string_view::npos;
       pos = text.find(delimiter, start)) {
    pieces.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  // The rest after the last delimiter, empty when the text ends with one.
  pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace bwk
