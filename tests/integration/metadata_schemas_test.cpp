// Metadata for databases with schemas, with psql as the truth: SCHEMA_NAME
// is the object's schema; a name may be qualified; an unqualified name means
// what the search path finds; names match as given or lowercased and a
// quoted name exactly; objects owned by roles that cannot log in are listed.
// Each comparison reads psql's own listing (\dt, \d, \di, \df, \l) under the
// same search path as the driver's session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/metadata_support.h"
#include "tests/support/cursor_reader.h"
#include "tests/support/shadow_catalogue.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

using ::testing::Contains;

const std::string kSchemasDatabase = "bwk_schemas";
const std::string kGroupDatabase = "bwk_group_owned";

std::vector<std::string> SchemasSchema(int) {
  return {
      "create schema s1",
      "create schema s2",
      "create table s1.dup (a int, b text)",
      "create index dup_b_i on s1.dup (b)",
      "create table s2.dup (x int primary key, y text, z date)",
      "create function s1.dup_f(int) returns int language sql as 'select $1'",
      "create function s2.dup_f(int, int) returns int language sql as 'select $1'",
      "create table public.\"MixedCase\" (\"Id\" int primary key, v text)",
      "create index \"MixedCase_v_i\" on public.\"MixedCase\" (v)",
      "create table public.mixedcase (w int)",
      // A schema and its objects owned by a role that cannot log in.
      "create schema grp authorization meta_group",
      "create table grp.owned (k int primary key)",
      "create view grp.owned_v as select k from grp.owned",
      "create function grp.owned_f() returns int language sql as 'select 1'",
      "create type grp.owned_t as enum ('a')",
      "alter table grp.owned owner to meta_group",
      "alter view grp.owned_v owner to meta_group",
      "alter function grp.owned_f() owner to meta_group",
      "alter type grp.owned_t owner to meta_group",
  };
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The search path of a test: in shadow mode the shadowing schema comes
// first, before the catalogue, so that the run under it keeps its point.
std::string SearchPath(const std::string& path) {
  return ShadowCatalogueMode() ? "shadow, pg_catalog, " + path : path;
}

// The rows psql prints for a meta command, fields joined by "|", on
// `database` under `path`.
std::vector<std::string> Psql(const std::string& path, const std::string& command,
                              const std::string& database = kSchemasDatabase) {
  const TestEnv& env = Env();
  // PGOPTIONS splits its words at blanks.
  std::string compact = path;
  compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
  const std::string line = "env PGOPTIONS=" + Quoted("-c search_path=" + compact) +
                           " psql -X -A -t -F '|' -h " + Quoted(env.host) + " -p " +
                           Quoted(env.port) + " -U " + Quoted(env.superuser) + " -d " +
                           Quoted(database) + " -c " + Quoted(command) + " 2>/dev/null";
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run psql");
  std::vector<std::string> rows;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string row = buffer;
    if (!row.empty() && row.back() == '\n') row.pop_back();
    if (!row.empty()) rows.push_back(row);
  }
  ::pclose(pipe);
  return rows;
}

// Field `n` (from 0) of a psql row.
std::string Field(const std::string& row, int n) {
  std::stringstream in(row);
  std::string field;
  for (int i = 0; i <= n; ++i) std::getline(in, field, '|');
  return field;
}

// "schema.name" of psql's rows (\dt, \di, \df: schema and name first).
std::set<std::string> PsqlObjects(const std::vector<std::string>& rows) {
  std::set<std::string> objects;
  for (const auto& row : rows) objects.insert(Field(row, 0) + "." + Field(row, 1));
  return objects;
}

std::set<std::string> Qualified(const std::vector<Row>& rows, const std::string& name) {
  std::set<std::string> objects;
  for (const auto& row : rows) objects.insert(row.at("SCHEMA_NAME") + "." + row.at(name));
  return objects;
}

class MetaSchemas : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureDatabase(kSchemasDatabase, SchemasSchema);
    conn_ = ConnectDatabase(kSchemasDatabase);
    meta_ = MetaDataOf(conn_.get());
  }
  // Sets the driver session's search path; psql is given the same one.
  std::string UsePath(const std::string& path) {
    const std::string full = SearchPath(path);
    Execute(conn_.get(), "set search_path = " + full);
    return full;
  }

  Held<ISQLConnection> conn_;
  Held<ISQLMetaData> meta_;
};

TEST_F(MetaSchemas, SchemaNameIsTheSchemaAndEveryTableOfANameIsListed) {
  const std::string path = UsePath("public");
  std::set<std::string> dups;
  for (const auto& row : Tables(meta_.get(), nullptr, 0)) {
    if (row.at("TABLE_NAME") == "dup") dups.insert(row.at("SCHEMA_NAME") + ".dup");
  }
  EXPECT_EQ(dups, PsqlObjects(Psql(path, "\\dt *.dup")));
  EXPECT_EQ(dups, (std::set<std::string>{"s1.dup", "s2.dup"}));
  // A host writes its SQL with SCHEMA_NAME and TABLE_NAME.
  for (const auto& table : dups) {
    EXPECT_EQ(Scalar(conn_.get(), "select count(*) from " + table), "0");
  }
}

// getColumns by an unqualified name: the table the search path finds, as
// psql's \d finds it; by a qualified one: that table.
TEST_F(MetaSchemas, ColumnsOfTheTableANameMeans) {
  const struct Case {
    const char* path;
    const char* name;
    const char* psqlName;  // the same name for \d
  } cases[] = {
      {"s1, public", "dup", "dup"},
      {"s2, s1, public", "dup", "dup"},
      {"public", "dup", "dup"},
      {"public", "s1.dup", "s1.dup"},
      {"s1, public", "s2.dup", "s2.dup"},
      {"public", "\"s2\".\"dup\"", "s2.dup"},
      {"public", "S2.DUP", "s2.dup"},
      {"public", "grp.owned", "grp.owned"},
      {"public", "\"MixedCase\"", "\"MixedCase\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " under " + c.path);
    const std::string path = UsePath(c.path);
    std::vector<std::string> driver;
    std::set<std::string> schemas;
    auto rows = Columns(meta_.get(), c.name, nullptr, 0);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return std::stoi(a.at("COLUMN_POSITION")) < std::stoi(b.at("COLUMN_POSITION"));
    });
    for (const auto& row : rows) {
      driver.push_back(row.at("COLUMN_NAME"));
      schemas.insert(row.at("SCHEMA_NAME"));
    }
    std::vector<std::string> psql;
    for (const auto& row : Psql(path, std::string("\\d ") + c.psqlName)) {
      psql.push_back(Field(row, 0));
    }
    EXPECT_EQ(driver, psql);
    EXPECT_LE(schemas.size(), 1u);
  }
}

TEST_F(MetaSchemas, IndicesAndProceduresOfQualifiedAndVisibleNames) {
  const std::string path = UsePath("s2, public");
  std::set<std::string> indices;
  for (const auto& row : Indices(meta_.get(), "dup", 0)) {
    indices.insert(row.at("SCHEMA_NAME") + "." + row.at("INDEX_NAME"));
  }
  std::set<std::string> psqlIndices;
  for (const auto& row : Psql(path, "\\di *.*")) {
    if (Field(row, 0) == "s2" && Field(row, 4) == "dup") {
      psqlIndices.insert(Field(row, 0) + "." + Field(row, 1));
    }
  }
  EXPECT_EQ(indices, psqlIndices);
  EXPECT_EQ(indices, (std::set<std::string>{"s2.dup_pkey"}));

  std::set<std::string> s1Indices;
  for (const auto& row : Indices(meta_.get(), "s1.dup", 0)) s1Indices.insert(row.at("INDEX_NAME"));
  EXPECT_EQ(s1Indices, (std::set<std::string>{"dup_b_i"}));

  EXPECT_EQ(Qualified(Procedures(meta_.get(), "dup_f", 0), "PROC_NAME"),
            PsqlObjects(Psql(path, "\\df dup_f")));
  EXPECT_EQ(Qualified(Procedures(meta_.get(), "s1.dup_f", 0), "PROC_NAME"),
            PsqlObjects(Psql(path, "\\df s1.dup_f")));
  // A pattern matches in every schema.
  EXPECT_EQ(Qualified(Procedures(meta_.get(), "dup%", 0), "PROC_NAME"),
            PsqlObjects(Psql(path, "\\df *.dup*")));
}

// Names as the driver lists them find their objects again: as given or
// lowercased, and in double quotes exactly.
TEST_F(MetaSchemas, NamesMatchAsGivenOrLowercasedAndQuotedExactly) {
  const std::string path = UsePath("public");
  const auto listed = Column(Tables(meta_.get(), nullptr, 0), "TABLE_NAME");
  EXPECT_THAT(listed, Contains("MixedCase"));
  EXPECT_THAT(listed, Contains("mixedcase"));

  const auto quoted = PsqlObjects(Psql(path, "\\dt \"MixedCase\""));
  auto folded = PsqlObjects(Psql(path, "\\dt MixedCase"));
  EXPECT_EQ(quoted, (std::set<std::string>{"public.MixedCase"}));
  EXPECT_EQ(Qualified(Tables(meta_.get(), "\"MixedCase\"", 0), "TABLE_NAME"), quoted);
  folded.insert(quoted.begin(), quoted.end());
  EXPECT_EQ(Qualified(Tables(meta_.get(), "MixedCase", 0), "TABLE_NAME"), folded);
  EXPECT_EQ(Qualified(Tables(meta_.get(), "mixedcase", 0), "TABLE_NAME"),
            PsqlObjects(Psql(path, "\\dt mixedcase")));

  std::set<std::string> columns;
  for (const auto& row : Columns(meta_.get(), "MixedCase", nullptr, 0)) {
    columns.insert(row.at("TABLE_NAME") + "." + row.at("COLUMN_NAME"));
  }
  EXPECT_EQ(columns, (std::set<std::string>{"MixedCase.Id", "MixedCase.v", "mixedcase.w"}));
  std::set<std::string> indices;
  for (const auto& row : Indices(meta_.get(), "\"MixedCase\"", 0)) {
    indices.insert(row.at("INDEX_NAME"));
  }
  std::set<std::string> psqlIndices;
  for (const auto& row : Psql(path, "\\di public.*")) {
    if (Field(row, 4) == "MixedCase") psqlIndices.insert(Field(row, 1));
  }
  EXPECT_EQ(indices, psqlIndices);
  EXPECT_EQ(indices.size(), 2u);
}

TEST_F(MetaSchemas, ObjectsOfRolesThatCannotLogInAreListed) {
  const std::string path = UsePath("public");
  EXPECT_EQ(Qualified(Tables(meta_.get(), "grp.%", 1), "TABLE_NAME"),
            PsqlObjects(Psql(path, "\\dt grp.*")));
  EXPECT_EQ(Qualified(Tables(meta_.get(), "grp.%", 2), "TABLE_NAME"),
            PsqlObjects(Psql(path, "\\dv grp.*")));
  EXPECT_EQ(Qualified(Procedures(meta_.get(), "grp.%", 0), "PROC_NAME"),
            PsqlObjects(Psql(path, "\\df grp.*")));
  EXPECT_EQ(Qualified(Tables(meta_.get(), "grp.%", 0), "TABLE_NAME"),
            (std::set<std::string>{"grp.owned", "grp.owned_v"}));

  const struct Case {
    std::int32_t kind;
    const char* object;
  } lists[] = {{1, "grp.owned_t"},
               {2, "grp.owned"},
               {3, "grp.owned_v"},
               {5, "grp.owned_f"},
               {8, "grp.owned_t"}};
  for (const auto& c : lists) {
    EXPECT_THAT(Qualified(ObjectList(meta_.get(), c.kind), "OBJECT_NAME"), Contains(c.object))
        << "kind " << c.kind;
  }

  // A database owned by such a role, with its owner as the server's catalogue
  // gives it (psql's \l of one release cannot read the catalogue of a later
  // one, so it asks the catalogue itself).
  const std::string ownerQuery =
      "select datname, pg_catalog.pg_get_userbyid(datdba) from pg_catalog.pg_database "
      "where datname = '" + kGroupDatabase + "'";
  if (Psql(path, ownerQuery).empty()) {
    SideExec(Env().database, "create database " + kGroupDatabase + " owner meta_group");
  }
  std::string owner;
  for (const auto& row : ObjectList(meta_.get(), 0)) {
    if (row.at("OBJECT_NAME") == kGroupDatabase) owner = row.at("SCHEMA_NAME");
  }
  const auto psqlDatabase = Psql(path, ownerQuery);
  ASSERT_EQ(psqlDatabase.size(), 1u);
  EXPECT_EQ(owner, Field(psqlDatabase[0], 1));
  EXPECT_EQ(owner, "meta_group");
}

}  // namespace
}  // namespace bwk::test
