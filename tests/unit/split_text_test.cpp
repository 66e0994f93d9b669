/*
 * Checks that SplitText returns one piece more than there are delimiters, empty pieces included,
 * and that a NUL ends the text.
 */
#include "utils/split_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bwk {
namespace {

// The text is a view so that a row can hold a NUL and what follows it.
struct SplitCase {
  std::string_view text;
  char delimiter;
  std::vector<std::string> pieces;
};

// In "a,b\0,c" the comma after the NUL is not seen, which leaves "a" and "b".
TEST(SplitTextTest, ReturnsEveryPieceBetweenDelimiters) {
  using namespace std::string_view_literals;
  const SplitCase cases[] = {
      {"a,b,c", ',', {"a", "b", "c"}},
      {"abc", ',', {"abc"}},
      {"", ',', {""}},
      {",", ',', {"", ""}},
      {",a", ',', {"", "a"}},
      {"a,", ',', {"a", ""}},
      {"a,,b", ',', {"a", "", "b"}},
      {"/usr/lib:/lib:", ':', {"/usr/lib", "/lib", ""}},
      {"2003-05-17 12:30:45", ' ', {"2003-05-17", "12:30:45"}},
      {"a,b\0,c"sv, ',', {"a", "b"}},
      {"\0,a"sv, ',', {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.delimiter), c.pieces) << "text: " << c.text;
  }
}

// Joins 0 to 36 with 36 delimiters and none at the end, so exactly 37 pieces must return.
TEST(SplitTextTest, KeepsAllPiecesOfALongText) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 37; ++i) {
    expected.push_back(std::to_string(i));
    text += (i == 0 ? "" : ";") + expected.back();
  }
  EXPECT_EQ(SplitText(text, ';'), expected);
}

}  // namespace
}  // namespace bwk
