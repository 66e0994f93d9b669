// getTables and getProcedures: name patterns (null, empty, mixed case,
// wildcards, quotes, backslashes) and every bit of the type masks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "tests/integration/metadata_support.h"

namespace bwk::test {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using NameTypes = std::map<std::string, std::string>;  // name -> type column

// Runs the table and function listings against the shared schema and compares them with fixed
// expectations. Cursor rows become Row maps, which the helpers reduce to name-to-type maps or
// plain name lists, since RECNO values differ from one database to another. These constants are
// the base of the table expectations: Merge joins them for masks that select both kinds, and a new
// table or view in the schema whose name starts with meta must be added here too.
const NameTypes kTables = {{"meta'quote", "1"}, {"meta\\slash", "1"}, {"meta_ident", "1"},
                           {"meta_mixed", "1"}, {"meta_part", "1"},   {"meta_part_2024", "1"},
                           {"meta_serial", "1"}};
// Both names carry type 2, and the tblView mask is expected to select the two together.
const NameTypes kViews = {{"meta_mview", "2"}, {"meta_view", "2"}};

// Takes `a` by value, so the shared constants stay unchanged. On a name present in both maps,
// insert keeps the entry of `a`.
NameTypes Merge(NameTypes a, const NameTypes& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Keyed by name, so rows with the same name collapse into one entry and the last type wins; a test
// that cares about duplicates has to look at the rows too. A missing column makes at() throw,
// which fails the test.
NameTypes ByName(const std::vector<Row>& rows, const std::string& name, const std::string& type) {
  NameTypes found;
  for (const auto& row : rows) found[row.at(name)] = row.at(type);
  return found;
}

// The pattern must not be null here, because the trace message appends it to a std::string; the
// null pattern has a test of its own.
struct TablesCase {
  const char* pattern;
  std::uint32_t mask;
  NameTypes expected;
};

TEST(GetTables, PatternsAndMasksSelectTablesAndViews) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // Patterns follow LIKE, so _ stands for one character: Meta_S% is lowercased and matches
  // meta_serial through its underscore and meta\slash through its backslash. An empty pattern
  // matches no name, unlike a null one.
  const TablesCase cases[] = {
      {"meta%", maskAny, Merge(kTables, kViews)},
      {"meta%", tblTable, kTables},
      {"meta%", tblView, kViews},
      {"meta%", tblSystem, {}},
      {"meta%", tblView | tblSystem, kViews},
      {"META_SERIAL", maskAny, {{"meta_serial", "1"}}},
      {"Meta_S%", maskAny, {{"meta_serial", "1"}, {"meta\\slash", "1"}}},
      {"meta_part%", tblTable, {{"meta_part", "1"}, {"meta_part_2024", "1"}}},
      {"", maskAny, {}},
      {"meta'quote", maskAny, {{"meta'quote", "1"}}},
      {"meta\\\\slash", maskAny, {{"meta\\slash", "1"}}},  // LIKE's escaped backslash
      {"meta\\slash", maskAny, {{"meta\\slash", "1"}}},    // the name as listed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("pattern ") + c.pattern + " mask " + std::to_string(c.mask));
    const auto rows = Tables(meta.get(), c.pattern, c.mask);
    EXPECT_EQ(ByName(rows, "TABLE_NAME", "TABLE_TYPE"), c.expected);
    const auto names = Column(rows, "TABLE_NAME");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  }
}

TEST(GetTables, RowsCarryTheCataloguesFacts) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // Calls getTables directly, because the column names are read from the cursor itself and the
  // Tables helper returns only rows.
  Held<ISQLCursor> cursor;
  ASSERT_EQ(meta->getTables("meta_serial", maskAny, cursor.Out()), SQL_SUCCESS)
      << ErrorText(meta.get());
  EXPECT_THAT(ColumnNames(cursor.get()),
              ElementsAre("RECNO", "CATALOG_NAME", "SCHEMA_NAME", "TABLE_NAME", "TABLE_TYPE"));
  const auto rows = ReadRows(cursor.get());
  // Fatal, since the lines below index row 0.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("RECNO"), SideValue(kMetaDatabase, "select 'meta_serial'::regclass::oid"));
  EXPECT_EQ(rows[0].at("CATALOG_NAME"), kMetaDatabase);
  EXPECT_EQ(rows[0].at("SCHEMA_NAME"), "public");
}

TEST(GetTables, NullPatternListsEverythingButPgNamesAndMaskFourTheServersOwn) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // A null pattern with mask 0 sets no limit, so all four type values accepted below may appear.
  const auto all = Tables(meta.get(), nullptr, 0);
  const auto everything = ByName(all, "TABLE_NAME", "TABLE_TYPE");
  for (const auto& [name, type] : Merge(kTables, kViews)) {
    EXPECT_EQ(everything.count(name), 1u) << name;
  }
  for (const auto& [name, type] : everything) {
    EXPECT_THAT(name, Not(StartsWith("pg_")));
    EXPECT_THAT((std::vector<std::string>{"1", "2", "5", "6"}), Contains(type)) << name;
  }
  const auto own = Tables(meta.get(), nullptr, 4);
  EXPECT_THAT(own, Not(IsEmpty()));
  EXPECT_THAT(Column(own, "TABLE_TYPE"), Each(testing::AnyOf("5", "6")));
  // One side counts rows and the other distinct names, so equality also needs each system name to
  // be listed once.
  EXPECT_EQ(own.size(), std::count_if(everything.begin(), everything.end(), [](const auto& e) {
              return e.second == "5" || e.second == "6";
            }));
}

struct ProceduresCase {
  const char* pattern;
  std::uint32_t mask;
  std::vector<std::string> expected;  // the meta_ functions listed
};

// rfind with start position 0 can match only at the beginning, which makes it a prefix test. Order
// and duplicates are kept, so an overload would show up as a repeated name.
std::vector<std::string> MetaNames(const std::vector<Row>& rows, const std::string& column) {
  std::vector<std::string> names;
  for (const auto& name : Column(rows, column)) {
    if (name.rfind("meta", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(GetProcedures, PatternsAreLowercasedAndMasksSelectFunctions) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  const ProceduresCase cases[] = {
      {"meta_add", maskAny, {"meta_add"}},
      {"META_ADD", maskAny, {"meta_add"}},
      {"Meta%", procFunction, {"meta_add"}},
      {"meta%", procProcedure, {}},
      {"meta%", procPackage, {}},
      {"meta%", procSystem, {}},
      {"", maskAny, {}},
      {"meta'add", maskAny, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("pattern ") + c.pattern + " mask " + std::to_string(c.mask));
    const auto rows = Procedures(meta.get(), c.pattern, c.mask);
    EXPECT_EQ(MetaNames(rows, "PROC_NAME"), c.expected);
    // MetaNames drops names without the meta prefix; the row count catches any such row that a
    // pattern let through.
    EXPECT_EQ(rows.size(), c.expected.size());
  }
}

TEST(GetProcedures, RowsCarryTheFunctionsFacts) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  Held<ISQLCursor> cursor;
  ASSERT_EQ(meta->getProcedures("meta_add", maskAny, cursor.Out()), SQL_SUCCESS);
  EXPECT_THAT(ColumnNames(cursor.get()),
              ElementsAre("RECNO", "CATALOG_NAME", "SCHEMA_NAME", "PROC_NAME", "PROC_TYPE",
                          "IN_PARAMS", "OUT_PARAMS"));
  const auto rows = ReadRows(cursor.get());
  ASSERT_EQ(rows.size(), 1u);
  // Compares the entire row, so a missing or additional column fails as well as a wrong value.
  EXPECT_EQ(rows[0], (Row{{"RECNO", SideValue(kMetaDatabase, "select 'meta_add'::regproc::oid")},
                          {"CATALOG_NAME", kMetaDatabase},
                          {"SCHEMA_NAME", "public"},
                          {"PROC_NAME", "meta_add"},
                          {"PROC_TYPE", "2"},
                          {"IN_PARAMS", "2"},
                          {"OUT_PARAMS", "1"}}));
}

TEST(GetProcedures, SystemMaskListsOnlyTheServersOwnAndEachOverload) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  const auto system = Procedures(meta.get(), nullptr, 8);
  EXPECT_THAT(system, Not(IsEmpty()));
  EXPECT_THAT(Column(system, "PROC_TYPE"), Each("10"));
  EXPECT_THAT(Column(system, "PROC_NAME"), Not(Contains("meta_add")));
  // Mask 2 must list as many rows as no mask at all, so the functions of the server itself count
  // under it too.
  EXPECT_EQ(Procedures(meta.get(), nullptr, 2).size(), Procedures(meta.get(), nullptr, 0).size());
  // The capitals are lowercased before matching. Each overload has its own pg_proc entry, so the
  // listing must give one row per entry; the check for more than one row keeps this from passing
  // on a function without overloads.
  const auto abs = Procedures(meta.get(), "ABS", 0);
  EXPECT_EQ(std::to_string(abs.size()),
            SideValue(kMetaDatabase, "select count(*) from pg_proc where proname = 'abs'"));
  EXPECT_GT(abs.size(), 1u);
}

}  // namespace
}  // namespace bwk::test
