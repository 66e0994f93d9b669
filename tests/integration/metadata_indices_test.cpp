// getIndices: each index with its own key columns in key order, its kind in
// INDEX_TYPE and its table's primary key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/metadata_support.h"

namespace bwk::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// INDEX_NAME COLUMN_NAME COLUMN_POSITION INDEX_TYPE PKEY_NAME of each row.
std::vector<std::string> Keys(const std::vector<Row>& rows) {
  // One string per row, in the order the rows came, so that a comparison also checks the key
  // order. A table without a primary key ends in "NULL", which is how ReadRows shows a null value.
  std::vector<std::string> keys;
  for (const auto& row : rows) {
    keys.push_back(row.at("INDEX_NAME") + " " + row.at("COLUMN_NAME") + " " +
                   row.at("COLUMN_POSITION") + " " + row.at("INDEX_TYPE") + " " +
                   row.at("PKEY_NAME"));
  }
  return keys;
}

// The expected strings are in the form Keys makes and in the exact order of the rows.
struct IndicesCase {
  const char* table;
  std::uint32_t mask;
  std::vector<std::string> expected;
};

TEST(GetIndices, ListEachIndexsKeyColumnsInKeyOrder) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // COLUMN_POSITION is the column's place in the table, not in the key: flag (4) comes before k2
  // (3) because the index was declared in that order. The key order shows in the order of the rows
  // alone.
  const std::vector<std::string> identUnique = {"meta_ident_flag_u flag 4 2 meta_ident_pkey",
                                                "meta_ident_flag_u k2 3 2 meta_ident_pkey"};
  // A primary key has type 6, which includes the 2 of a unique index. This fits the case below in
  // which idxUnique selects both indices.
  const std::vector<std::string> identPrimary = {"meta_ident_pkey k1 2 6 meta_ident_pkey",
                                                 "meta_ident_pkey k2 3 6 meta_ident_pkey"};
  // Indices of one table come in name order: meta_ident_flag_u before meta_ident_pkey.
  auto both = identUnique;
  both.insert(both.end(), identPrimary.begin(), identPrimary.end());
  const IndicesCase cases[] = {
      {"meta_ident", maskAny, both},
      {"meta_ident", idxUnique, both},
      {"meta_ident", idxPrimary, identPrimary},
      {"meta_ident", idxNonUnique, {}},
      // The expression key of meta_serial_expr_i has no column row.
      {"META_SERIAL",
       idxNonUnique,
       {"meta_serial_expr_i price 3 1 meta_serial_pkey",
        "meta_serial_name_i name 2 1 meta_serial_pkey"}},
      {"meta_serial", idxPrimary, {"meta_serial_pkey id 1 6 meta_serial_pkey"}},
      {"meta_mixed", maskAny, {"meta_mixed_i lowercol 2 1 NULL"}},
      {"meta'quote", maskAny, {"meta'quote_pkey it's 1 6 meta'quote_pkey"}},
      {"meta\\\\slash", maskAny, {"meta_slash_i x 1 1 NULL"}},
      {"", maskAny, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("table ") + c.table + " mask " + std::to_string(c.mask));
    // Order counts here, and an empty expected list requires that no row comes back.
    EXPECT_THAT(Keys(Indices(meta.get(), c.table, c.mask)), ElementsAreArray(c.expected));
  }
}

TEST(GetIndices, PartitionedTablesListTheirKeys) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  const int major = ServerMajor(meta.get());
  // Servers before 11 cannot have a primary key on a partitioned table, so there would be nothing
  // to list.
  if (major < 11) GTEST_SKIP() << "server " << major << " has no keys on partitioned tables";
  EXPECT_THAT(
      Keys(Indices(meta.get(), "meta_part", 0)),
      ElementsAre("meta_part_pkey id 1 6 meta_part_pkey", "meta_part_pkey at 2 6 meta_part_pkey"));
}

TEST(GetIndices, RowsCarryTheIndexAndItsTable) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  Held<ISQLCursor> cursor;
  // The request is made directly, not through Indices, because the names of the result's columns
  // are read from the cursor as well.
  ASSERT_EQ(meta->getIndices("meta_serial", idxPrimary, cursor.Out()), SQL_SUCCESS)
      << ErrorText(meta.get());
  EXPECT_THAT(
      ColumnNames(cursor.get()),
      ElementsAre("RECNO", "CATALOG_NAME", "SCHEMA_NAME", "TABLE_NAME", "INDEX_NAME", "PKEY_NAME",
                  "COLUMN_NAME", "COLUMN_POSITION", "INDEX_TYPE", "SORT_ORDER", "FILTER"));
  const auto rows = ReadRows(cursor.get());
  ASSERT_EQ(rows.size(), 1u);
  // RECNO is the oid of the index, unlike in getColumns, where it counts the rows. It differs from
  // one database to the next, so the server is asked for it.
  EXPECT_EQ(rows[0],
            (Row{{"RECNO", SideValue(kMetaDatabase, "select 'meta_serial_pkey'::regclass::oid")},
                 {"CATALOG_NAME", kMetaDatabase},
                 {"SCHEMA_NAME", "public"},
                 {"TABLE_NAME", "meta_serial"},
                 {"INDEX_NAME", "meta_serial_pkey"},
                 {"PKEY_NAME", "meta_serial_pkey"},
                 {"COLUMN_NAME", "id"},
                 {"COLUMN_POSITION", "1"},
                 {"INDEX_TYPE", "6"},
                 {"SORT_ORDER", "a"},
                 {"FILTER", ""}}));
}

TEST(GetIndices, NullPatternListsEveryIndexButPgOnes) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // The null pattern and mask 0 leave nothing out by table or kind, so the names below come from
  // several tables and from unique and non-unique indices alike.
  const auto names = Column(Indices(meta.get(), nullptr, 0), "INDEX_NAME");
  for (const char* index :
       {"meta_serial_pkey", "meta_serial_name_i", "meta_serial_expr_i", "meta_ident_pkey",
        "meta_ident_flag_u", "meta_mixed_i", "meta'quote_pkey", "meta_slash_i"}) {
    EXPECT_THAT(names, Contains(index));
  }
  // With start position 0, rfind can match only at the very beginning and so tests for a prefix:
  // "pg_x" gives 0 and fails, while "my_pg_x" gives npos and passes.
  for (const auto& name : names) EXPECT_NE(name.rfind("pg_", 0), 0u) << name;
}

}  // namespace
}  // namespace bwk::test
