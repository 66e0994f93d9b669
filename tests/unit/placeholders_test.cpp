// The one reading of "%s" formats that messages, conversion errors and the
// catalogue statements share.
#include "common/placeholders.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "common/messages.h"
#include "convert/convert_error.h"

namespace bwk {
namespace {

// Texts go in from left to right and are not read again: the "%%" inside "50%%" keeps both signs,
// while the format's own "%%" shrinks to one. A "%" before any other character, or at the very
// end, is copied as it stands.
TEST(FillPlaceholders, ReplacesPlaceholdersInOrderAndInsertsTextsUnscanned) {
  EXPECT_EQ(FillPlaceholders("a '%s' b %s c %% d", {"x%sy", "50%%"}), "a 'x%sy' b 50%% c % d");
  EXPECT_EQ(FillPlaceholders("no placeholder", {}), "no placeholder");
  EXPECT_EQ(FillPlaceholders("%d and a trailing %", {}), "%d and a trailing %");
  EXPECT_EQ(FillPlaceholders("%s", {""}), "");
}

// The reading of a format one character at a time, against which the
// filling by spans is checked.
std::string FilledOneByOne(std::string_view format, const std::string& text) {
  // The zero character stands in for the one after the last, so a trailing "%" falls through to
  // the plain copy. Skipping the second character of a pair keeps "%%s" from being read as a
  // placeholder: "%%" gives "%", then "s" is copied. The same text fills all placeholders, however
  // many there are.
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char following = i + 1 < format.size() ? format[i + 1] : '\0';
    if (format[i] == '%' && (following == '%' || following == 's')) {
      out += following == '%' ? std::string("%") : text;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

TEST(FillPlaceholders, EdgesOfTheSpans) {
  struct Case {
    const char* format;
    const char* filled;
  } const cases[] = {
      {"%", "%"},   {"%%", "%"},     {"%%%", "%%"},          {"%%s", "%s"},    {"%%%s", "%X"},
      {"a%", "a%"}, {"%sa%", "Xa%"}, {"%d%s%", "%dX%"},      {"%s", "X"},      {"%s%s", "XX"},
      {"", ""},     {"%ss", "Xs"},   {"100%% %s", "100% X"}, {"%%%%s", "%%s"},
  };
  // FillPlaceholders throws when the number of texts is wrong, so the placeholders are counted
  // first. A "%%" is stepped over as a pair: "%%s" counts none, "%%%s" counts one.
  for (const Case& c : cases) {
    const std::string_view format = c.format;
    std::size_t wanted = 0;
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
      if (format[i] == '%' && format[i + 1] == 's') ++wanted;
      if (format[i] == '%' && (format[i + 1] == '%' || format[i + 1] == 's')) ++i;
    }
    // The length of a braced list is fixed in the source, hence one call for each count; the table
    // has no format with more than two placeholders.
    const std::string filled = wanted == 0   ? FillPlaceholders(format, {})
                               : wanted == 1 ? FillPlaceholders(format, {"X"})
                                             : FillPlaceholders(format, {"X", "X"});
    EXPECT_EQ(filled, c.filled) << c.format;
    // Runs the slow reading over the same table, so the reference for the random test is itself
    // checked against written results.
    EXPECT_EQ(filled, FilledOneByOne(format, "X")) << c.format;
  }
}

TEST(FillPlaceholders, AgreesWithTheReadingOneCharacterAtATime) {
  std::mt19937 random(27);
  // Three of the seven characters are "%", so pairs, placeholders and trailing signs come up often
  // in formats of at most 11 characters.
  const std::string alphabet = "%%%s a'";
  for (int round = 0; round < 5000; ++round) {
    std::string format(random() % 12, ' ');
    for (char& c : format) c = alphabet[random() % alphabet.size()];
    // Only the formats of one placeholder: the texts must match in number.
    std::string expected = FilledOneByOne(format, "<text %s>");
    // Equal results for "" and "!" mean the format has no placeholder. One character more means
    // exactly one. Formats with two or more are skipped.
    if (FilledOneByOne(format, "") == FilledOneByOne(format, "!")) {
      EXPECT_EQ(FillPlaceholders(format, {}), expected) << format;
    } else if (FilledOneByOne(format, "!").size() == FilledOneByOne(format, "").size() + 1) {
      // The inserted text contains "%s" itself, so reading it a second time would change the
      // result.
      EXPECT_EQ(FillPlaceholders(format, {"<text %s>"}), expected) << format;
    }
  }
}

TEST(FillPlaceholders, RefusesAWrongNumberOfTexts) {
  // Too few texts and too many both throw; neither is filled in part.
  EXPECT_THROW(FillPlaceholders("%s %s", {"one"}), std::logic_error);
  EXPECT_THROW(FillPlaceholders("%s", {"one", "two"}), std::logic_error);
}

TEST(FillPlaceholders, MessagesAndConversionErrorsTakeTheTextAsItIs) {
  // The arguments hold "%s" and "%%" to show that both callers insert a user's text without
  // reading it as a format.
  EXPECT_EQ(FormatMessage(kMsgBlobOpen, "50%s"), "Cannot open the specified blob [50%s].");
  EXPECT_EQ(ConvertFailure(kInvalidIntegerText, "%s%%").Message(),
            "'%s%%' is not a valid integer value");
}

}  // namespace
}  // namespace bwk
