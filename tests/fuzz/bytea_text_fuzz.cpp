// Byte value texts: decoding never reads or writes out of bounds, and the
// length the cursor reserves for a value (DecodedByteaLength) is never less
// than what UnescapeBytea produces, with both forms agreeing exactly on the
// escape form.
#include <string>

#include "tests/fuzz/fuzz_input.h"
#include "convert/bytea_length.h"
#include "convert/bytea_text.h"

using bwk::fuzz::Require;

// Input: the first byte is the escape character for the second decoding; the
// whole input is decoded with the server's backslash as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = bwk::fuzz::AsText(data, size);
  std::string c_text(text.substr(0, text.find('\0')));

  std::size_t reserved = bwk::DecodedByteaLength(c_text.c_str());
  std::size_t decoded = bwk::UnescapeBytea(text, '\\').size();
  Require(decoded <= reserved, "the reserved length holds the decoded bytes");
  bool hex = c_text.size() >= 2 && c_text[0] == '\\' && c_text[1] == 'x';
  if (!hex) Require(decoded == reserved, "escape form: length and decoding agree");
  Require(decoded <= c_text.size(), "decoding never grows a value");

  if (size > 0) {
    std::size_t other = bwk::UnescapeBytea(text.substr(1), static_cast<char>(data[0])).size();
    Require(other <= size - 1, "decoding never grows a value, whatever the escape");
  }
  return 0;
}
