// dbxsql's statement splitter in the client-only multi-byte encodings, with
// the character lengths of the real client library (PQmblen), as dbxsql
// takes them from the copy the driver loaded.
#include "tools/dbxsql/statement_splitter.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

namespace bwk::dbxsql {
namespace {

CharacterLength CharactersOf(const char* encoding) {
  const int id = pg_char_to_encoding(encoding);
  EXPECT_GE(id, 0) << encoding;
  return [id](std::string_view text) {
    std::string copy(text.substr(0, 4));  // NUL-terminated for PQmblen
    return std::min<std::size_t>(static_cast<std::size_t>(PQmblen(copy.c_str(), id)), text.size());
  };
}

std::vector<std::string> Split(const std::vector<std::string>& lines, CharacterLength characters) {
  StatementSplitter splitter;
  splitter.SetCharacters(std::move(characters));
  for (const std::string& line : lines) splitter.AddLine(line);
  std::vector<std::string> statements = splitter.TakeComplete();
  if (std::string pending = splitter.TakePending(); !pending.empty()) {
    statements.push_back("pending: " + pending);
  }
  return statements;
}

struct EncodingCase {
  const char* encoding;
  std::string character;  // one character whose second byte is ASCII
};

// ソ (SJIS and SHIFT_JIS_2004 83 5C), 么 (BIG5 A4 5C), 乗 (GBK and GB18030 81 5C), ヌ and カ
// (JOHAB DE 5C, DE 3B).
const EncodingCase kEncodings[] = {
    {"SJIS", "\x83\x5C"},  {"SHIFT_JIS_2004", "\x83\x5C"}, {"BIG5", "\xA4\x5C"},
    {"GBK", "\x81\x5C"},   {"GB18030", "\x81\x5C"},        {"JOHAB", "\xDE\x5C"},
    {"JOHAB", "\xDE\x3B"},
};

TEST(StatementSplitterEncodings, AMultiByteCharacterEndsNoLiteralAndNoStatement) {
  for (const EncodingCase& e : kEncodings) {
    const std::string& c = e.character;
    SCOPED_TRACE(e.encoding);
    const CharacterLength characters = CharactersOf(e.encoding);
    const std::string first = "select E'" + c + "' as a";
    // Two lines, and both on one line.
    EXPECT_EQ(Split({first + ";", "select 2 as b;"}, characters),
              (std::vector<std::string>{first, "select 2 as b"}));
    EXPECT_EQ(Split({first + "; select 2 as b;"}, characters),
              (std::vector<std::string>{first, "select 2 as b"}));
    // Escaped, in a quoted name, a dollar quote and a comment.
    const std::string escaped = "select E'\\" + c + "'";
    const std::string name = "select 1 as \"" + c + "\"";
    const std::string dollar = "select $q$" + c + "$q$";
    const std::string comment = "select /* " + c + " */ 1";
    EXPECT_EQ(Split({escaped + ";" + name + ";" + dollar + ";" + comment + ";"}, characters),
              (std::vector<std::string>{escaped, name, dollar, comment}));
    // A "$" after a multi-byte letter belongs to the name: no dollar quote.
    EXPECT_EQ(Split({"select 1 as x" + c + "$q$; select 2;"}, characters),
              (std::vector<std::string>{"select 1 as x" + c + "$q$", "select 2"}));
  }
}

TEST(StatementSplitterEncodings, ByteByByteTheSameLinesAreCutWrong) {
  // What the cases above guard against: read as single bytes, ソ's second
  // byte escapes the closing quote and the two statements become one.
  EXPECT_EQ(Split({"select E'\x83\x5C' as a;", "select 2 as b;"}, {}),
            (std::vector<std::string>{"pending: select E'\x83\x5C' as a;\nselect 2 as b;"}));
}

TEST(StatementSplitterEncodings, WhereDollarQuotesBeginAfterNames) {
  const struct {
    std::string line;
    std::vector<std::string> statements;
  } cases[] = {
      {"select $$a;$$; select 2;", {"select $$a;$$", "select 2"}},
      {"select $$a$$$$;$$;", {"select $$a$$$$;$$"}},
      {"select 1 as a$b; select 2;", {"select 1 as a$b", "select 2"}},
      {"select 1 as a$$b; select 2;", {"select 1 as a$$b", "select 2"}},
      {"select e'\\';'; select x'1';", {"select e'\\';'", "select x'1'"}},
      {"select ee';'; select 2;", {"select ee';'", "select 2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split({c.line}, {}), c.statements) << c.line;
}

}  // namespace
}  // namespace bwk::dbxsql
