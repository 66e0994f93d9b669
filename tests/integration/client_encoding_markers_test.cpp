// Statement texts in the client-only multi-byte encodings, against the
// server: a character whose second byte is a backslash (ソ in SJIS is
// 0x83 0x5C) ends no literal early, so markers are found where the server
// reads them and a text of two statements is two statements. Each case sets
// the connection's client_encoding and sends the text in it; the server
// converts it to the database's UTF-8, which the case checks too, so that
// the bytes really are the character meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/host_parameters.h"

namespace bwk::test {
namespace {

using P = HostParameter;

struct EncodingCase {
  const char* encoding;
  std::string character;  // in the encoding; its second byte is 0x5C
  const char* utf8Hex;    // the same character in UTF-8
};

// ソ (SJIS and SHIFT_JIS_2004 alike), 么, 乗 (GBK and GB18030 alike).
const EncodingCase kEncodings[] = {
    {"SJIS", "\x83\x5C", "e382bd"},    {"SHIFT_JIS_2004", "\x83\x5C", "e382bd"},
    {"BIG5", "\xA4\x5C", "e4b988"},    {"GBK", "\x81\x5C", "e4b997"},
    {"GB18030", "\x81\x5C", "e4b997"},
};

class ClientEncodingMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = ConnectSuper();
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  }
  void UseEncoding(const char* encoding) {
    Execute(conn.get(), std::string("set client_encoding to '") + encoding + "'");
  }
  std::int32_t MarkerCount() {
    std::int32_t count = -1;
    EXPECT_EQ(command->GetOption(commParamCount, &count, sizeof count, nullptr), SQL_SUCCESS);
    return count;
  }
  std::vector<std::string> FirstRow() {
    std::vector<std::string> row;
    if (cursor->next() != SQL_SUCCESS) return row;
    std::uint16_t columns = 0;
    cursor->getColumnCount(&columns);
    for (std::uint16_t c = 1; c <= columns; ++c) row.push_back(ValueText(cursor.get(), c));
    return row;
  }

  Held<ISQLConnection> conn;
  Held<ISQLCommand> command;
  Held<ISQLCursor> cursor;
};

TEST_F(ClientEncodingMarkers, TheMarkerAfterALiteralIsFoundAndTheOneInsideIsNot) {
  for (const EncodingCase& e : kEncodings) {
    SCOPED_TRACE(e.encoding);
    UseEncoding(e.encoding);
    const std::string& c = e.character;
    // The server got the character meant.
    EXPECT_EQ(Scalar(conn.get(), "select encode(convert_to(E'" + c + "', 'UTF8'), 'hex')"),
              e.utf8Hex);
    const std::string sql = "select E'" + c + "' as a, '?' as b, ?::text as c";
    ASSERT_EQ(command->prepare(sql.c_str(), 0), SQL_SUCCESS) << ErrorText(command.get());
    EXPECT_EQ(MarkerCount(), 1);
    SetParameters(command.get(), {P::Text("x")});
    ASSERT_EQ(command->execute(cursor.Out()), SQL_SUCCESS) << ErrorText(command.get());
    EXPECT_EQ(FirstRow(), (std::vector<std::string>{c, "?", "x"}));
    // A plain literal reads escapes too with standard strings off.
    Execute(conn.get(), "set standard_conforming_strings = off");
    const std::string plain = "select '" + c + "' as a, ?::text as c";
    ASSERT_EQ(command->prepare(plain.c_str(), 0), SQL_SUCCESS) << ErrorText(command.get());
    SetParameters(command.get(), {P::Text("y")});
    ASSERT_EQ(command->execute(cursor.Out()), SQL_SUCCESS) << ErrorText(command.get());
    EXPECT_EQ(FirstRow(), (std::vector<std::string>{c, "y"}));
    Execute(conn.get(), "set standard_conforming_strings = on");
  }
}

TEST_F(ClientEncodingMarkers, TwoStatementsAfterALiteralAreTwo) {
  // A streamed read takes one statement only: the two go as a script, whose
  // last result the host reads.
  ASSERT_EQ(command->SetOption(commFetchChunkRows, 100), SQL_SUCCESS);
  for (const EncodingCase& e : kEncodings) {
    SCOPED_TRACE(e.encoding);
    UseEncoding(e.encoding);
    const std::string sql = "select E'" + e.character + "' as a; select 2 as b";
    ASSERT_EQ(command->executeImmediate(sql.c_str(), cursor.Out()), SQL_SUCCESS)
        << ErrorText(command.get());
    EXPECT_EQ(FirstRow(), (std::vector<std::string>{"2"}));
  }
}

}  // namespace
}  // namespace bwk::test
