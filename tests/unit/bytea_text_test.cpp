#include "convert/bytea_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/bytea_length.h"

namespace bwk {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

struct ByteaCase {
  std::string text;
  Bytes bytes;
};

const std::vector<ByteaCase>& EscapeFormCases() {
  using namespace std::string_literals;
  static const std::vector<ByteaCase> cases = {
      {"", {}},
      {"abc", BytesOf("abc")},
      {R"(a\000b)", {0x61, 0x00, 0x62}},
      {R"(\101)", {65}},
      {R"(\377)", {255}},
      {R"(\\)", {'\\'}},
      {R"(\\\\)", {'\\', '\\'}},
      {R"(\7x)", {7, 'x'}},
      {R"(\12)", {10}},
      {R"(a\1)", {'a', 1}},
      {R"(\1014)", {65, '4'}},
      {R"(\q)", {'q'}},
      {R"(\'a)", {'\'', 'a'}},
      {R"(\477)", {0x3F}},  // 0477 = 319, cut to its low 8 bits
      {R"(\89)", {8 * 8 + 9}},
      {"0101", BytesOf("0101")},
      {R"(a\)", {'a', '\\'}},
      {"\\", {'\\'}},
      {"ab\0cd"s, BytesOf("ab")},
      {"x\\000\\001\\002\\003", {'x', 0, 1, 2, 3}},
  };
  return cases;
}

const std::vector<ByteaCase>& HexFormCases() {
  static const std::vector<ByteaCase> cases = {
      {R"(\x)", {}},
      {R"(\x00ff10)", {0x00, 0xFF, 0x10}},
      {R"(\xDEADbeef)", {0xDE, 0xAD, 0xBE, 0xEF}},
      {R"(\x616)", {0x61}},                 // an odd last digit is dropped
      {R"(\\x61)", {'\\', 'x', '6', '1'}},  // an escaped backslash is not a hex prefix
      {R"(a\x61)", {'a', 'x', '6', '1'}},
  };
  return cases;
}

// Texts the server never writes: hex digits interrupted by other characters.
const std::vector<ByteaCase>& MalformedHexCases() {
  static const std::vector<ByteaCase> cases = {
      {R"(\x61zz62)", {0x61}},  // decoding stops at a pair that is not hex
      {R"(\x6g)", {}},
  };
  return cases;
}

TEST(ByteaTextTest, DecodesTheEscapeForm) {
  for (const auto& c : EscapeFormCases()) {
    EXPECT_EQ(UnescapeBytea(c.text, '\\'), c.bytes) << c.text;
  }
}

TEST(ByteaTextTest, DecodesTheHexForm) {
  for (const auto* cases : {&HexFormCases(), &MalformedHexCases()}) {
    for (const auto& c : *cases) EXPECT_EQ(UnescapeBytea(c.text, '\\'), c.bytes) << c.text;
  }
}

// The cursor describes a byte column's length by counting without decoding;
// the count must be what the decoder then writes.
TEST(ByteaTextTest, DecodedLengthIsWhatTheDecoderWrites) {
  for (const auto* cases : {&EscapeFormCases(), &HexFormCases()}) {
    for (const auto& c : *cases) {
      EXPECT_EQ(DecodedByteaLength(c.text.c_str()), UnescapeBytea(c.text, '\\').size()) << c.text;
    }
  }
  // For malformed hex the count may be larger, never smaller: a buffer sized
  // from it still holds what is written.
  for (const auto& c : MalformedHexCases()) {
    EXPECT_GE(DecodedByteaLength(c.text.c_str()), UnescapeBytea(c.text, '\\').size()) << c.text;
  }
}

TEST(ByteaTextTest, UsesTheGivenEscapeCharacter) {
  EXPECT_EQ(UnescapeBytea("a#101#\\#", '#'), (Bytes{'a', 65, '\\', '#'}));
  EXPECT_EQ(UnescapeBytea("#x4142", '#'), (Bytes{0x41, 0x42}));
}

TEST(ByteaTextTest, DecodesEveryByteTheServerEscapes) {
  std::string text;
  Bytes expected;
  for (int byte = 0; byte < 256; ++byte) {
    char octal[5];
    std::snprintf(octal, sizeof octal, "\\%03o", byte);
    text += octal;
    expected.push_back(static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(UnescapeBytea(text, '\\'), expected);
}

// The getter's direct path writes what the general decoder gives, cut to
// the room it has, and leaves every other text to it.
TEST(ByteaTextTest, DecodingIntoABufferWritesWhatTheDecoderGives) {
  using namespace std::string_literals;
  std::vector<ByteaCase> cases = HexFormCases();
  for (const auto& c : MalformedHexCases()) cases.push_back(c);
  cases.push_back(
      {"\\x61\0"
       "62"s,
       {0x61}});
  for (const auto& c : cases) {
    const Bytes whole = UnescapeBytea(c.text, '\\');
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
      std::uint8_t out[64] = {};
      const std::ptrdiff_t n = DecodeHexByteaInto(c.text, '\\', out, capacity);
      if (c.text.rfind("\\x", 0) != 0) {
        EXPECT_EQ(n, -1) << c.text;
        continue;
      }
      const Bytes expected(whole.begin(), whole.begin() + std::min(capacity, whole.size()));
      ASSERT_GE(n, 0) << c.text;
      EXPECT_EQ(Bytes(out, out + n), expected) << c.text << " in " << capacity;
    }
  }
  for (const auto& c : EscapeFormCases()) {
    std::uint8_t out[8];
    EXPECT_EQ(DecodeHexByteaInto(c.text, '\\', out, sizeof out), -1) << c.text;
  }
}

}  // namespace
}  // namespace bwk
