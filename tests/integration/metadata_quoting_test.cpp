// Host texts inside the statements: a database name with a quote and a
// backslash, and patterns holding them, whether or not the server reads
// backslashes in literals as escapes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/integration/metadata_support.h"

namespace bwk::test {
namespace {

using ::testing::Each;
using ::testing::IsEmpty;
using ::testing::Not;

struct Setting {
  const char* name;
  const char* statement;  // run on the driver's connection first
};

const Setting kSettings[] = {
    {"standard strings", "set standard_conforming_strings = on"},
    {"backslash escapes", "set standard_conforming_strings = off; set escape_string_warning = off"},
};

struct PatternRequest {
  const char* name;
  std::function<std::vector<Row>(ISQLMetaData*, const char*)> read;
  const char* nameColumn;
};

const PatternRequest kRequests[] = {
    {"getTables", [](ISQLMetaData* m, const char* p) { return Tables(m, p, 0); }, "TABLE_NAME"},
    {"getColumns", [](ISQLMetaData* m, const char* p) { return Columns(m, p, nullptr, 0); },
     "TABLE_NAME"},
    {"getIndices", [](ISQLMetaData* m, const char* p) { return Indices(m, p, 0); }, "TABLE_NAME"},
};

TEST(MetaDataQuoting, DatabaseNameWithQuoteAndBackslashReachesEveryRowWhole) {
  for (const auto& setting : kSettings) {
    SCOPED_TRACE(setting.name);
    auto conn = ConnectMeta(kQuotedDatabase);
    Execute(conn.get(), setting.statement);
    auto meta = MetaDataOf(conn.get());
    const std::vector<std::pair<const char*, std::vector<Row>>> results = {
        {"getObjectList", ObjectList(meta.get(), objTables)},
        {"getTables", Tables(meta.get(), "meta%", 0)},
        {"getProcedures", Procedures(meta.get(), "meta%", 0)},
        {"getColumns", Columns(meta.get(), "meta%", nullptr, 0)},
        {"getIndices", Indices(meta.get(), "meta%", 0)},
    };
    for (const auto& [name, rows] : results) {
      EXPECT_THAT(rows, Not(IsEmpty())) << name;
      EXPECT_THAT(Column(rows, "CATALOG_NAME"), Each(kQuotedDatabase)) << name;
    }
  }
}

TEST(MetaDataQuoting, QuotesAndBackslashesInPatternsStayPartOfThePattern) {
  struct Case {
    const char* pattern;
    std::set<std::string> tables;  // the tables the rows belong to
  };
  // A backslash is the LIKE escape: "\\" matches one backslash, "\s" an s.
  // A name as the driver lists it finds its table whatever LIKE makes of it.
  const Case cases[] = {
      {"meta'quote", {"meta'quote"}},
      {"meta\\\\slash", {"meta\\slash"}},
      {"meta\\slash", {"meta\\slash"}},
      {"meta\\_serial", {"meta_serial"}},
      {"x' or '1'='1", {}},
      {"x\\' or 1=1 --", {}},
  };
  for (const auto& setting : kSettings) {
    auto conn = ConnectMeta();
    Execute(conn.get(), setting.statement);
    auto meta = MetaDataOf(conn.get());
    for (const auto& request : kRequests) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(setting.name) + ", " + request.name + " " + c.pattern);
        std::set<std::string> tables;
        for (const auto& table : Column(request.read(meta.get(), c.pattern), request.nameColumn)) {
          tables.insert(table);
        }
        EXPECT_EQ(tables, c.tables);
      }
    }
  }
}

}  // namespace
}  // namespace bwk::test
