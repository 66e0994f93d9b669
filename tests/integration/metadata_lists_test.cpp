// Object lists: one kind of server object per list, each row naming the
// object, its schema (a database: its owner) and the connection's database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/integration/metadata_support.h"

namespace bwk::test {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Not;

// One kind of object with names its list must and must not hold. The list present needs at least
// one entry, because schema and recnoSql describe its first one and the test calls front() on it.
struct ListCase {
  std::int32_t type;
  std::vector<std::string> present;
  std::vector<std::string> absent;
  std::string schema;    // SCHEMA_NAME of the first present object
  std::string recnoSql;  // the first present object's number, asked past the driver
};

// The database name is a parameter because the list of databases must hold the one the test is
// connected to.
std::vector<ListCase> ListCases(const std::string& database) {
  // The server makes a row type for each table, which is why meta_serial counts among the user
  // types as well as the tables. Users and roles exclude each other: bwk_super is listed only as a
  // user, meta_group only as a role.
  return {
      {objDatabases,
       {database},
       {},
       "bwk_super",
       "select oid from pg_database where datname = current_database()"},
      {objDataTypes, {"meta_mood", "int4"}, {}, "public", "select 'meta_mood'::regtype::oid"},
      {objTables,
       {"meta_serial", "meta_part"},
       {"meta_view", "meta_mview"},
       "public",
       "select 'meta_serial'::regclass::oid"},
      {objViews,
       {"meta_view", "meta_mview"},
       {"meta_serial", "meta_part"},
       "public",
       "select 'meta_view'::regclass::oid"},
      {objProcedures, {"meta_add"}, {"meta_serial"}, "public", "select 'meta_add'::regproc::oid"},
      {objUsers,
       {"bwk_super"},
       {"meta_group"},
       "",
       "select usesysid from pg_user where usename = 'bwk_super'"},
      {objRoles,
       {"meta_group"},
       {"bwk_super"},
       "",
       "select oid from pg_roles where rolname = 'meta_group'"},
      {objUserTypes,
       {"meta_mood", "meta_serial"},
       {"int4", "text"},
       "public",
       "select 'meta_mood'::regtype::oid"},
  };
}

// The result points into rows and is valid only while that vector lives unchanged. It is null when
// no row has the name.
const Row* Find(const std::vector<Row>& rows, const std::string& name) {
  for (const auto& row : rows) {
    if (row.at("OBJECT_NAME") == name) return &row;
  }
  return nullptr;
}

// Run on a plain database name and on one that holds a quote and a backslash.
class ObjectListTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ObjectListTest, EachKindListsItsObjectsInNameOrder) {
  const std::string database = GetParam();
  auto conn = ConnectMeta(database);
  auto meta = MetaDataOf(conn.get());
  for (const auto& c : ListCases(database)) {
    SCOPED_TRACE("object type " + std::to_string(c.type));
    Held<ISQLCursor> cursor;
    ASSERT_EQ(meta->getObjectList(c.type, cursor.Out()), SQL_SUCCESS) << ErrorText(meta.get());
    EXPECT_THAT(ColumnNames(cursor.get()),
                ElementsAre("RECNO", "CATALOG_NAME", "SCHEMA_NAME", "OBJECT_NAME"));
    const auto rows = ReadRows(cursor.get());
    const auto names = Column(rows, "OBJECT_NAME");
    // Strings compare byte by byte here, so the list has to come in byte order: "Z" before "a",
    // whatever the database's own collation says.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_THAT(Column(rows, "CATALOG_NAME"), Each(database));
    for (const auto& name : c.present) EXPECT_THAT(names, Contains(name));
    for (const auto& name : c.absent) EXPECT_THAT(names, Not(Contains(name)));
    const Row* first = Find(rows, c.present.front());
    // Fatal, since the lines below dereference the pointer.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->at("SCHEMA_NAME"), c.schema);
    // An oid is an unsigned 32-bit number, but RECNO may show it as signed. Oid 3000000000 would
    // read as -1294967296, and the cast turns that back into 3000000000, the number the server
    // gives.
    EXPECT_EQ(static_cast<std::uint32_t>(std::stol(first->at("RECNO"))),
              std::stoul(SideValue(database, c.recnoSql)));
    EXPECT_EQ(ErrorText(meta.get()), "");
  }
}

// Test names may hold only letters, digits and underscores, so the parameter itself, with its
// quote and backslash, cannot serve as one. The name goes by index instead: changing the order of
// the values would swap the two names.
INSTANTIATE_TEST_SUITE_P(Databases, ObjectListTest,
                         ::testing::Values(kMetaDatabase, kQuotedDatabase),
                         [](const auto& info) { return info.index == 0 ? "Plain" : "Quoted"; });

TEST(ObjectList, SynonymsAreAnEmptyListOfFourColumns) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  Held<ISQLCursor> cursor;
  // The server has no synonyms, yet the request succeeds with a real cursor that has the usual
  // columns and reports its end on the first next().
  ASSERT_EQ(meta->getObjectList(objSynonyms, cursor.Out()), SQL_SUCCESS) << ErrorText(meta.get());
  EXPECT_THAT(ColumnNames(cursor.get()),
              ElementsAre("RECNO", "CATALOG_NAME", "SCHEMA_NAME", "OBJECT_NAME"));
  EXPECT_EQ(cursor->next(), DBXERR_EOF);
}

TEST(ObjectList, RolesAreTheServersGroups) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  const auto names = Column(ObjectList(meta.get(), objRoles), "OBJECT_NAME");
  // The view pg_group holds the roles that cannot log in. Comparing the counts catches a login
  // role that slipped into the list, which looking for a few names would not.
  const auto groups = std::stoul(SideValue(kMetaDatabase, "select count(*) from pg_group"));
  EXPECT_EQ(names.size(), groups);
}

TEST(ObjectList, AnUnknownKindFailsWithoutACursor) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // The kinds run from 0 to 8, so 9 is the first number past them, 100 lies far outside and -1
  // just below.
  for (std::int32_t type : {9, 100, -1}) {
    // Any address that is not null will do, as the pointer is not dereferenced. Had it started as
    // null, the check below could not tell whether the call set it.
    ISQLCursor* cursor = reinterpret_cast<ISQLCursor*>(&type);  // must be overwritten
    EXPECT_EQ(meta->getObjectList(type, &cursor), SQL_ERROR) << type;
    EXPECT_EQ(cursor, nullptr) << type;
    EXPECT_EQ(ErrorText(meta.get()), "Unknown object list kind " + std::to_string(type) +
                                         "; the kinds are 0 (databases) to 8 (user-defined "
                                         "types).");
  }
  // The connection is still usable afterwards.
  EXPECT_FALSE(ObjectList(meta.get(), objTables).empty());
}

TEST(ObjectList, CatalogueNameSetByTheHostDoesNotReplaceTheDatabaseName) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // SetOption receives the text as an address inside an integer. The array stays alive until the
  // end of the test and so covers the requests below.
  const char abc[] = "abc";
  ASSERT_EQ(meta->SetOption(metaCatalogName, reinterpret_cast<std::intptr_t>(abc)), SQL_SUCCESS);
  EXPECT_THAT(Column(ObjectList(meta.get(), objTables), "CATALOG_NAME"), Each(kMetaDatabase));
  EXPECT_THAT(Column(Tables(meta.get(), nullptr, 0), "CATALOG_NAME"), Each(kMetaDatabase));
}

}  // namespace
}  // namespace bwk::test
