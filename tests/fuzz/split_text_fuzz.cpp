// Splitting: the pieces joined by the delimiter give back the text up to its
// first NUL byte, and no piece holds the delimiter.
#include <string>

#include "tests/fuzz/fuzz_input.h"
#include "utils/split_text.h"

using bwk::fuzz::Require;

// Input: the first byte is the delimiter, the rest the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  char delimiter = static_cast<char>(data[0]);
  std::string_view text = bwk::fuzz::AsText(data + 1, size - 1);
  std::vector<std::string> pieces = bwk::SplitText(text, delimiter);
  Require(!pieces.empty(), "at least one piece");
  std::string joined = pieces[0];
  for (std::size_t i = 1; i < pieces.size(); ++i) joined += delimiter + pieces[i];
  for (const std::string& piece : pieces) {
    Require(delimiter == '\0' || piece.find(delimiter) == std::string::npos,
            "no piece holds the delimiter");
  }
  Require(joined == text.substr(0, text.find('\0')), "the pieces make the text");
  return 0;
}
