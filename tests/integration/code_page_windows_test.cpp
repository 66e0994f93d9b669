// A Windows host's 8-bit texts are in its ANSI code page, and the driver asks
// the server to convert to and from it. The test runs under Wine with
// LC_ALL=en_US.UTF-8, which gives code page 1252, against the test cluster's
// UTF-8 database. The rest of the suite names UTF-8 as its client encoding
// (PGCLIENTENCODING); these tests remove it, and the harness clears
// PGOPTIONS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/host_parameters.h"
#include "tests/support/test_platform.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;

// "Müller" and "€" in code page 1252, and their UTF-8 bytes in hex.
const std::string kMueller1252 = "M\xFCller";
const std::string kMuellerUtf8Hex = "4dc3bc6c6c6572";
const std::string kEuro1252 = "\x80";
const std::string kEuroUtf8Hex = "e282ac";

class CodePage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* named = std::getenv("PGCLIENTENCODING")) saved_ = named;
    UnsetEnvironment("PGCLIENTENCODING");
    ASSERT_EQ(::GetACP(), 1252u) << "the harness runs Wine with LC_ALL=en_US.UTF-8";
    PgSide side;
    ASSERT_EQ(side.Value("select pg_encoding_to_char(encoding) from pg_database"
                         " where datname = current_database()"),
              "UTF8");
  }

  void TearDown() override {
    if (saved_) SetEnvironment("PGCLIENTENCODING", *saved_);
  }

  std::optional<std::string> saved_;
};

TEST_F(CodePage, TheConnectionTalksInTheHostsCodePage) {
  auto conn = ConnectSuper();
  EXPECT_EQ(Scalar(conn.get(), "show client_encoding"), "WIN1252");
}

TEST_F(CodePage, ANamedClientEncodingIsKept) {
  struct Case {
    const char* variable;
    const char* value;
    const char* encoding;
  };
  const Case cases[] = {
      {"PGCLIENTENCODING", "UTF8", "UTF8"},
      {"PGOPTIONS", "-c client_encoding=LATIN1", "LATIN1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    SetEnvironment(c.variable, c.value);
    auto conn = ConnectSuper();
    UnsetEnvironment(c.variable);
    EXPECT_EQ(Scalar(conn.get(), "show client_encoding"), c.encoding);
  }
}

TEST_F(CodePage, TextsRoundTripAsTheirCodePageBytes) {
  auto conn = ConnectSuper();
  Execute(conn.get(), "create temp table cp_names (n int, name text)");
  // In the statement's text, and as a parameter.
  Execute(conn.get(),
          "insert into cp_names values (1, '" + kMueller1252 + "'), (2, '" + kEuro1252 + "')");
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  ASSERT_EQ(command->prepare("insert into cp_names values (3, ?)", 1), SQL_SUCCESS);
  SetParameters(command.get(), {HostParameter::Text(kEuro1252 + " " + kMueller1252)});
  Held<ISQLCursor> none;
  ASSERT_EQ(command->execute(none.Out()), SQL_SUCCESS) << ErrorText(command.get());

  // Stored as UTF-8 on the server.
  EXPECT_EQ(ReadAll(Query(conn.get(),
                          "select encode(convert_to(name, 'UTF8'), 'hex')"
                          " from cp_names order by n")
                        .get()),
            (std::vector<std::vector<std::string>>{
                {kMuellerUtf8Hex}, {kEuroUtf8Hex}, {kEuroUtf8Hex + "20" + kMuellerUtf8Hex}}));
  // Read back as the host's bytes.
  EXPECT_EQ(ReadAll(Query(conn.get(), "select name from cp_names order by n").get()),
            (std::vector<std::vector<std::string>>{
                {kMueller1252}, {kEuro1252}, {kEuro1252 + " " + kMueller1252}}));
}

TEST_F(CodePage, ACharacterTheCodePageCannotHoldIsAClearError) {
  auto conn = ConnectSuper();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  // U+03A9, Greek capital omega: no byte of code page 1252 stands for it.
  EXPECT_EQ(command->executeImmediate("select 'a' || chr(937) || 'b'", cursor.Out()), SQL_ERROR);
  EXPECT_THAT(ErrorText(command.get()), HasSubstr("has no equivalent in encoding \"WIN1252\""));
  // The connection goes on.
  EXPECT_EQ(Scalar(conn.get(), "select 'M' || chr(252) || 'ller'"), kMueller1252);
}

}  // namespace
}  // namespace bwk::test
