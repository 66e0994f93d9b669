// The statement lexer in the client-only multi-byte encodings, where the
// second byte of a character may be a backslash, a semicolon or a question
// mark. Each case holds such a character; the lexer must read it whole, as
// the server does, where a byte reader is misled (which each case shows
// too, so that its character really is one that misleads).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/parameter_markers.h"

namespace bwk {
namespace {

struct EncodingCase {
  const char* encoding;
  std::string character;  // one character whose second byte is ASCII
};

// ソ (SJIS and SHIFT_JIS_2004 83 5C), 么 (BIG5 A4 5C), 乗 (GBK and GB18030 81 5C), ヌ, ク and
// カ (JOHAB DE 5C, DE 3F, DE 3B).
const EncodingCase kEncodings[] = {
    {"SJIS", "\x83\x5C"},  {"SHIFT_JIS_2004", "\x83\x5C"}, {"BIG5", "\xA4\x5C"},
    {"GBK", "\x81\x5C"},   {"GB18030", "\x81\x5C"},        {"JOHAB", "\xDE\x5C"},
    {"JOHAB", "\xDE\x3F"}, {"JOHAB", "\xDE\x3B"},
};

MarkerSyntax SyntaxOf(const char* encoding, bool standardStrings = true) {
  return {.standardConformingStrings = standardStrings, .characters = CharacterRuleOf(encoding)};
}

constexpr MarkerSyntax kBytes{};

TEST(StatementTextEncodings, MarkersAfterAMultiByteCharacterInALiteral) {
  for (const EncodingCase& e : kEncodings) {
    const std::string& c = e.character;
    SCOPED_TRACE(e.encoding);
    const MarkerSyntax syntax = SyntaxOf(e.encoding);
    const MarkerSyntax oldStrings = SyntaxOf(e.encoding, false);
    // E'...' always reads escapes; '...' with standard strings off.
    const std::string escaped = "select E'" + c + "', ?::text";
    EXPECT_EQ(FindParameterMarkers(escaped, syntax), std::vector<std::size_t>{escaped.size() - 7});
    EXPECT_EQ(NumberParameterMarkers(escaped, syntax), "select E'" + c + "', $1::text");
    const std::string plain = "select '" + c + "', ?";
    EXPECT_EQ(CountParameterMarkers(plain, oldStrings), 1u);
    // A "?" inside the literal after it is no marker, the one outside is.
    const std::string both = "select E'" + c + "' as a, '?' as b, ?::text as c";
    EXPECT_EQ(NumberParameterMarkers(both, syntax),
              "select E'" + c + "' as a, '?' as b, $1::text as c");
    // An escaped multi-byte character is skipped whole.
    const std::string afterBackslash = "select E'\\" + c + "', ?";
    EXPECT_EQ(CountParameterMarkers(afterBackslash, syntax), 1u);
    // Read byte by byte, a backslash second byte swallows the closing quote.
    if (c[1] == '\\') {
      EXPECT_EQ(CountParameterMarkers(escaped, kBytes), 0u);
      EXPECT_EQ(NumberParameterMarkers(both, kBytes),
                "select E'" + c + "' as a, '$1' as b, ?::text as c");
    }
  }
}

TEST(StatementTextEncodings, WhereStatementsEndAfterAMultiByteCharacter) {
  for (const EncodingCase& e : kEncodings) {
    const std::string& c = e.character;
    SCOPED_TRACE(e.encoding);
    const MarkerSyntax syntax = SyntaxOf(e.encoding);
    const std::string two = "select E'" + c + "' as a; select 2 as b";
    EXPECT_TRUE(HoldsSeveralStatements(two, syntax));
    EXPECT_EQ(LastStatementStart(two, syntax), two.find("select 2"));
    // A character inside a literal ends no statement, even when its second
    // byte is a semicolon.
    const std::string one = "select '" + c + "';";
    EXPECT_FALSE(HoldsSeveralStatements(one + " -- done", syntax));
    if (c[1] == '\\') {
      EXPECT_FALSE(HoldsSeveralStatements(two, kBytes));
    }
    if (c[1] == ';') {
      EXPECT_TRUE(HoldsSeveralStatements("select " + c + "1", kBytes));
    }
    EXPECT_FALSE(HoldsSeveralStatements("select " + c + "1", syntax));
  }
}

TEST(StatementTextEncodings, AMarkerAfterAMultiByteLetterStaysAToken) {
  for (const EncodingCase& e : kEncodings) {
    SCOPED_TRACE(e.encoding);
    const MarkerSyntax syntax = SyntaxOf(e.encoding);
    // The server reads every multi-byte character as a letter, so "$1"
    // right after one would join it into one name.
    EXPECT_EQ(NumberParameterMarkers("select x" + e.character + "?", syntax),
              "select x" + e.character + " $1");
    // A "?" as second byte is part of the character, no marker.
    EXPECT_EQ(CountParameterMarkers("select " + e.character, syntax), 0u);
  }
}

TEST(StatementTextEncodings, FourByteCharactersOfGb18030) {
  // U+00FF is 81 30 8B 37 in GB18030: its second and fourth bytes are digits.
  const std::string y = "\x81\x30\x8B\x37";
  const MarkerSyntax syntax = SyntaxOf("GB18030");
  EXPECT_EQ(NumberParameterMarkers("select $" + y + "$?$" + y + "$, ?", syntax),
            "select $" + y + "$?$" + y + "$, $1");
  EXPECT_EQ(NumberParameterMarkers("select E'" + y + "\x81\x5C', " + y + "?", syntax),
            "select E'" + y + "\x81\x5C', " + y + " $1");
}

}  // namespace
}  // namespace bwk
