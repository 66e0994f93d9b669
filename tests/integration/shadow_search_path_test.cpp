// Catalogue statements that cannot be redirected: with a search path that
// puts tables and functions named like the server's catalogue first (see
// tests/support/shadow_catalogue.h), the driver still describes columns by
// their true types, finds its tables, and lists what psql lists. One test
// looks at the worst symptoms directly; the other runs the metadata and
// column description suites again in a process of their own under that
// search path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/shadow_catalogue.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The suites run again under the shadowing search path.
constexpr char kShadowedSuites[] =
    "GetTables.*:GetProcedures.*:GetColumns.*:GetIndices.*:ObjectList*:Databases/*:"
    "MetaData*:CursorDescribe.*:ColumnFacts.*:MetaSchemas.*:LargeBlobTest.*";

// Sets PGOPTIONS for one scope, so that the driver's connections made in it
// use the shadowing search path.
class ShadowingOptions {
 public:
  ShadowingOptions() { ::setenv("PGOPTIONS", kShadowSearchPath, 1); }
  ~ShadowingOptions() { ::unsetenv("PGOPTIONS"); }
};

TEST(ShadowedSearchPath, TypesTablesAndVersionAreTheServersOwn) {
  PgSide side;
  InstallShadowCatalogue(side.conn());
  side.Exec("drop table if exists shadow_probe");
  side.Exec("create table shadow_probe (id serial primary key, i int4, t text, b bigint)");
  side.Exec("insert into shadow_probe (i, t, b) values (42, 'text', 7)");
  ShadowingOptions options;
  auto conn = ConnectSuper();
  // The search path is in force: the host's own statement reads the shadow.
  EXPECT_EQ(Scalar(conn.get(), "select typname from pg_type where oid = 23"), "bytea");

  auto cursor = Query(conn.get(),
                      "insert into shadow_probe (i, t, b) values (43, 'x', 8) "
                      "returning id, i, t, b");
  const auto columns = DescribeAll(cursor.get());
  EXPECT_EQ(columns[0].type, fldINT32);
  EXPECT_FALSE(columns[0].nullable);
  EXPECT_TRUE(columns[0].autoIncrement);
  EXPECT_EQ(columns[1].type, fldINT32);
  EXPECT_EQ(columns[2].type, fldZSTRING);
  EXPECT_EQ(columns[3].type, fldINT64);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(cursor.get(), 2), "43");

  Held<ISQLMetaData> meta;
  ASSERT_EQ(conn->getSQLMetaData(meta.Out()), SQL_SUCCESS);
  Held<ISQLCursor> tables;
  ASSERT_EQ(meta->getTables("shadow_probe", maskAny, tables.Out()), SQL_SUCCESS)
      << ErrorText(meta.get());
  ASSERT_EQ(tables->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(tables.get(), 4), "shadow_probe");
  char version[256] = {};
  std::int16_t length = 0;
  ASSERT_EQ(conn->GetOption(connServerVersion, version, sizeof version - 1, &length), SQL_SUCCESS);
  EXPECT_THAT(std::string(version), HasSubstr("PostgreSQL"));
  side.Exec("drop table shadow_probe");
}

// The command that started this process, without its gtest arguments: the
// test binary, or the dynamic loader with its arguments and the binary.
std::vector<std::string> OwnCommand() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(in, word, '\0');) {
    if (word.rfind("--gtest", 0) == 0) continue;
    words.push_back(word);
  }
  return words;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TEST(ShadowedSearchPath, MetadataAndDescriptionSuitesPass) {
  PgSide side;
  InstallShadowCatalogue(side.conn());
  std::string command = "env BWK_SHADOW_CATALOGUE=1 PGOPTIONS=" + Quoted(kShadowSearchPath);
  for (const auto& word : OwnCommand()) command += " " + Quoted(word);
  command += " --gtest_color=no --gtest_filter=" + Quoted(kShadowedSuites) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_THAT(output, Not(HasSubstr("[  FAILED  ]"))) << output;
  // The filter still selects every suite.
  for (const char* suite :
       {"GetTables.", "GetProcedures.", "GetColumns.", "GetIndices.", "ObjectList.",
        "MetaDataOptions.", "MetaDataQuoting.", "CursorDescribe.", "MetaSchemas."}) {
    EXPECT_THAT(output, HasSubstr(std::string("[       OK ] ") + suite)) << suite;
  }
}

}  // namespace
}  // namespace bwk::test
