// A Windows host in a code page of two-byte characters: the driver has the
// server speak SJIS (932), GBK (936) or BIG5 (950) by itself, and the second
// byte of a character may be 0x5C, a backslash. The statement lexer reads
// those texts by characters, so markers are found where the server reads
// them and a text of two statements is two statements.
//
// The shared suite leaves them out (it runs in code page 1252, where they
// skip); the Windows build runs them in each of the three code pages (Wine
// in a Japanese, a mainland Chinese and a Taiwanese locale), with no client
// encoding named, as such a host runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/host_parameters.h"
#include "tests/support/test_platform.h"

namespace bwk::test {
namespace {

using P = HostParameter;

struct CodePageCase {
  unsigned codePage;
  const char* encoding;   // the server's name for it
  std::string character;  // in the code page; its second byte is 0x5C
  const char* utf8Hex;    // the same character in UTF-8
};

// ソ, 乗 and 么.
const CodePageCase kCodePages[] = {
    {932, "SJIS", "\x83\x5C", "e382bd"},
    {936, "GBK", "\x81\x5C", "e4b997"},
    {950, "BIG5", "\xA4\x5C", "e4b988"},
};

class CodePageMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const CodePageCase& c : kCodePages) {
      if (c.codePage == ::GetACP()) case_ = &c;
    }
    if (!case_) GTEST_SKIP() << "code page " << ::GetACP() << " has no two-byte characters";
    if (const char* named = std::getenv("PGCLIENTENCODING")) saved_ = named;
    UnsetEnvironment("PGCLIENTENCODING");
    conn = ConnectSuper();
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  }
  void TearDown() override {
    if (saved_) SetEnvironment("PGCLIENTENCODING", *saved_);
  }
  std::vector<std::string> FirstRow() {
    std::vector<std::string> row;
    if (cursor->next() != SQL_SUCCESS) return row;
    std::uint16_t columns = 0;
    cursor->getColumnCount(&columns);
    for (std::uint16_t c = 1; c <= columns; ++c) row.push_back(ValueText(cursor.get(), c));
    return row;
  }

  const CodePageCase* case_ = nullptr;
  std::optional<std::string> saved_;
  Held<ISQLConnection> conn;
  Held<ISQLCommand> command;
  Held<ISQLCursor> cursor;
};

TEST_F(CodePageMarkers, TheServerSpeaksTheCodePagesEncoding) {
  EXPECT_EQ(Scalar(conn.get(), "show client_encoding"), case_->encoding);
  EXPECT_EQ(
      Scalar(conn.get(), "select encode(convert_to(E'" + case_->character + "', 'UTF8'), 'hex')"),
      case_->utf8Hex);
}

TEST_F(CodePageMarkers, OnlyTheMarkerOutsideTheLiteralsIsNumbered) {
  const std::string& c = case_->character;
  const std::string sql = "select E'" + c + "' as a, '?' as b, ?::text as c";
  ASSERT_EQ(command->prepare(sql.c_str(), 0), SQL_SUCCESS) << ErrorText(command.get());
  std::int32_t count = -1;
  EXPECT_EQ(command->GetOption(commParamCount, &count, sizeof count, nullptr), SQL_SUCCESS);
  EXPECT_EQ(count, 1);
  SetParameters(command.get(), {P::Text("x")});
  ASSERT_EQ(command->execute(cursor.Out()), SQL_SUCCESS) << ErrorText(command.get());
  EXPECT_EQ(FirstRow(), (std::vector<std::string>{c, "?", "x"}));
}

TEST_F(CodePageMarkers, TwoStatementsAfterALiteralAreTwo) {
  ASSERT_EQ(command->SetOption(commFetchChunkRows, 100), SQL_SUCCESS);
  const std::string sql = "select E'" + case_->character + "' as a; select 2 as b";
  ASSERT_EQ(command->executeImmediate(sql.c_str(), cursor.Out()), SQL_SUCCESS)
      << ErrorText(command.get());
  EXPECT_EQ(FirstRow(), (std::vector<std::string>{"2"}));
}

}  // namespace
}  // namespace bwk::test
