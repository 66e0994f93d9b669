/*
 * Supplies the metadata tests with databases to ask about, driver connections to them, and answers
 * turned into rows. Setup and checks outside the driver go through libpq side connections, while
 * the requests under test go through the driver's own interfaces. A test usually connects first,
 * which builds the database if it is absent, then takes the metadata object and calls a request
 * helper, which drains the cursor into rows keyed by capitalised column names. Failures in either
 * path become exceptions carrying the error text, so callers handle only complete answers.
 */
#include "tests/integration/metadata_support.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

#include "hostkit/text_option.h"
#include "tests/support/cursor_reader.h"
#include "tests/support/shadow_catalogue.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

// Tables with serial, identity, not-null and default columns, a composite
// primary key, a unique and a plain index (the unique one keyed out of
// column order, with an included column, and one on an expression), a table
// with an index but no primary key, a view, a partitioned table with a
// partition, a materialized view, a function, a user-defined type, a
// mixed-case column, and names that hold a quote and a backslash. Included
// index columns and keys on partitioned tables came with release 11; on 10
// the schema goes without them.
std::vector<std::string> Schema(int serverVersion) {
  // libpq packs the version into one number: 15.4 is 150004 and every release 10 is below 110000.
  const bool release11 = serverVersion >= 110000;
  return {
      "create table meta_serial (id serial primary key, name varchar(20) not null default 'x', "
      "price numeric(10,2), code char(3), cash money, note text)",
      "create index meta_serial_name_i on meta_serial (name)",
      "create index meta_serial_expr_i on meta_serial (lower(note), price)",
      "create table meta_ident (id int generated always as identity, k1 int not null, k2 int not "
      "null, flag boolean default true, primary key (k1, k2))",
      std::string("create unique index meta_ident_flag_u on meta_ident (flag, k2)") +
          (release11 ? " include (id)" : ""),
      "create view meta_view as select id, name from meta_serial",
      std::string("create table meta_part (id int not null, at date not null") +
          (release11 ? ", primary key (id, at)" : "") + ") partition by range (at)",
      "create table meta_part_2024 partition of meta_part for values from ('2024-01-01') to "
      "('2025-01-01')",
      "create materialized view meta_mview as select id from meta_serial",
      "create function meta_add(a int, b int) returns int language sql as 'select a + b'",
      "create type meta_mood as enum ('sad', 'ok')",
      "create table meta_mixed (\"MixedCol\" int, lowercol int)",
      "create index meta_mixed_i on meta_mixed (lowercol)",
      "create table \"meta'quote\" (\"it's\" int primary key)",
      "create table \"meta\\slash\" (x int)",
      "create index meta_slash_i on \"meta\\slash\" (x)",
  };
}

// Gives the row keys one spelling, so tests can look up "TABLE_NAME" whatever case the cursor
// reports. The cast to unsigned char is needed because toupper is undefined for negative char
// values.
std::string Capitals(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

using PgConn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Opens a libpq session that bypasses the driver. The two arrays run in parallel and both end in a
// null pointer, so a new keyword needs its value at the same position.
PgConn SideConnect(const std::string& database) {
  const TestEnv& env = Env();
  const char* keys[] = {"host", "port", "dbname", "user", "options", nullptr};
  const char* values[] = {env.host.c_str(),      env.port.c_str(), database.c_str(),
                          env.superuser.c_str(), SideOptions(),    nullptr};
  // The 0 turns off dbname expansion, so a name holding "=" is not parsed as a connection string.
  // Ownership starts before the status check, since even a failed connection must be finished.
  PgConn conn(PQconnectdbParams(keys, values, 0), &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    throw std::runtime_error("side connection to " + database + ": " + PQerrorMessage(conn.get()));
  }
  return conn;
}

// Accepts statements with or without rows; any other status throws, including that of an empty
// statement. A null result from libpq reads as a fatal error and takes the same path.
PgResult SideRun(PGconn* conn, const std::string& sql) {
  PgResult result(PQexec(conn, sql.c_str()), &PQclear);
  const auto status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw std::runtime_error("side statement " + sql + ": " + PQerrorMessage(conn));
  }
  return result;
}

// Quotes a name for use in SQL: a"b becomes "a""b". libpq allocates the text, so it is copied
// before being released with PQfreemem.
std::string Identifier(PGconn* conn, const std::string& name) {
  char* quoted = PQescapeIdentifier(conn, name.c_str(), name.size());
  std::string text = quoted;
  PQfreemem(quoted);
  return text;
}

// Text with a backslash comes back in the E'' form with the backslash doubled, so it reads the
// same under either setting of standard_conforming_strings.
std::string Literal(PGconn* conn, const std::string& text) {
  char* quoted = PQescapeLiteral(conn, text.c_str(), text.size());
  std::string literal = quoted;
  PQfreemem(quoted);
  return literal;
}

}  // namespace

// Builds the database under a temporary name and renames it last, so the final name appears only
// once every schema statement has succeeded. An existing database is left as it is: a changed
// schema takes effect only after the old database is dropped.
void EnsureDatabase(const std::string& database,
                    const std::function<std::vector<std::string>(int)>& schema) {
  PgConn admin = SideConnect(Env().database);
  const std::string exists = "select count(*) from pg_database where datname = ";
  // The temporary result lives until the whole condition is evaluated, which keeps the pointer
  // from PQgetvalue valid during the comparison.
  if (PQgetvalue(SideRun(admin.get(), exists + Literal(admin.get(), database)).get(), 0, 0) ==
      std::string("1")) {
    return;
  }
  SideRun(admin.get(), "set client_min_messages = warning");
  // Roles belong to the whole server, so this one may remain from another database. It must exist
  // before the schema runs, as a schema may hand objects to it.
  SideRun(admin.get(),
          "do $$ begin if not exists (select from pg_roles where rolname = 'meta_group') then "
          "create role meta_group nologin; end if; end $$");
  const std::string building = "bwk_meta_building";
  // Clears what a build that failed halfway left behind. Drop and create are sent separately
  // because neither may run inside a transaction, which several statements in one PQexec would
  // form.
  SideRun(admin.get(), "drop database if exists " + building);
  SideRun(admin.get(), "create database " + building);
  {
    // The block closes this session before the rename, which the server refuses while anyone is
    // connected to the database.
    PgConn conn = SideConnect(building);
    for (const auto& sql : schema(PQserverVersion(conn.get()))) SideRun(conn.get(), sql);
  }
  SideRun(admin.get(),
          "alter database " + building + " rename to " + Identifier(admin.get(), database));
}

void EnsureMetaDatabase(const std::string& database) {
  EnsureDatabase(database, Schema);
}

Held<ISQLConnection> ConnectDatabase(const std::string& database) {
  // The side connection is a temporary that closes at the end of this statement, so the shadow
  // objects are in place before the driver connects.
  if (ShadowCatalogueMode()) InstallShadowCatalogue(SideConnect(database).get());
  auto conn = NewConnection();
  // The database name goes in unescaped, so a quote or backslash in it reaches the driver as
  // written.
  const std::string server = Env().host + ":" + Env().port + "/" + database;
  const SQLResult rc = conn->connect(server.c_str(), Env().superuser.c_str(), "");
  if (rc != SQL_SUCCESS) {
    throw std::runtime_error("connect to " + database + ": " + ErrorText(conn.get()));
  }
  return conn;
}

Held<ISQLConnection> ConnectMeta(const std::string& database) {
  EnsureMetaDatabase(database);
  return ConnectDatabase(database);
}

Held<ISQLMetaData> MetaDataOf(ISQLConnection* conn) {
  Held<ISQLMetaData> meta;
  // Success without an object counts as failure too, so callers can use the result unchecked.
  if (conn->getSQLMetaData(meta.Out()) != SQL_SUCCESS || !meta) {
    throw std::runtime_error("getSQLMetaData: " + ErrorText(conn));
  }
  return meta;
}

std::vector<std::string> ColumnNames(ISQLCursor* cursor) {
  std::vector<std::string> names;
  for (const auto& column : DescribeAll(cursor)) names.push_back(Capitals(column.name));
  return names;
}

std::vector<Row> ReadRows(ISQLCursor* cursor) {
  const auto names = ColumnNames(cursor);
  std::vector<Row> rows;
  for (const auto& values : ReadAll(cursor)) {
    Row row;
    // Values pair with names by position; if two columns share a name, the later value replaces
    // the earlier.
    for (std::size_t i = 0; i < names.size(); ++i) row[names[i]] = values[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

// A column missing from a row throws, but with no rows the name is never looked up, so a test that
// needs rows must check for them separately.
std::vector<std::string> Column(const std::vector<Row>& rows, const std::string& name) {
  std::vector<std::string> values;
  for (const auto& row : rows) values.push_back(row.at(name));
  return values;
}

namespace {

// Callers store the return code in a statement of its own before passing the cursor, so the
// request has filled it by the time it is tested here.
std::vector<Row> ReadRequest(ISQLMetaData* meta, SQLResult rc, Held<ISQLCursor>& cursor,
                             const std::string& what) {
  if (rc != SQL_SUCCESS || !cursor) {
    throw std::runtime_error(what + " returned " + std::to_string(rc) + ": " + ErrorText(meta));
  }
  return ReadRows(cursor.get());
}

// Keeps a null pattern apart from the text 'null' in messages, and avoids building a string from a
// null pointer.
std::string Shown(const char* text) {
  return text ? "'" + std::string(text) + "'" : "null";
}

}  // namespace

std::vector<Row> ObjectList(ISQLMetaData* meta, std::int32_t type) {
  Held<ISQLCursor> cursor;
  const SQLResult rc = meta->getObjectList(type, cursor.Out());
  return ReadRequest(meta, rc, cursor, "getObjectList " + std::to_string(type));
}

std::vector<Row> Tables(ISQLMetaData* meta, const char* pattern, std::uint32_t mask) {
  Held<ISQLCursor> cursor;
  const SQLResult rc = meta->getTables(pattern, mask, cursor.Out());
  return ReadRequest(meta, rc, cursor, "getTables " + Shown(pattern));
}

std::vector<Row> Procedures(ISQLMetaData* meta, const char* pattern, std::uint32_t mask) {
  Held<ISQLCursor> cursor;
  const SQLResult rc = meta->getProcedures(pattern, mask, cursor.Out());
  return ReadRequest(meta, rc, cursor, "getProcedures " + Shown(pattern));
}

std::vector<Row> Columns(ISQLMetaData* meta, const char* table, const char* column,
                         std::uint32_t mask) {
  Held<ISQLCursor> cursor;
  const SQLResult rc = meta->getColumns(table, column, mask, cursor.Out());
  return ReadRequest(meta, rc, cursor, "getColumns " + Shown(table) + " " + Shown(column));
}

std::vector<Row> Indices(ISQLMetaData* meta, const char* table, std::uint32_t mask) {
  Held<ISQLCursor> cursor;
  const SQLResult rc = meta->getIndices(table, mask, cursor.Out());
  return ReadRequest(meta, rc, cursor, "getIndices " + Shown(table));
}

// Returns the first column of the first row, copied before the result is freed. An SQL null reads
// as an empty string.
std::string SideValue(const std::string& database, const std::string& sql) {
  PgConn conn = SideConnect(database);
  PgResult result = SideRun(conn.get(), sql);
  if (PQntuples(result.get()) < 1) throw std::runtime_error("no row from " + sql);
  return PQgetvalue(result.get(), 0, 0);
}

// Each call has its own session, so settings and open transactions do not carry over to the next
// one.
void SideExec(const std::string& database, const std::string& sql) {
  PgConn conn = SideConnect(database);
  SideRun(conn.get(), sql);
}

int ServerMajor(ISQLMetaData* meta) {
  std::string version;  // "PostgreSQL 15.4 on ..."
  if (!hostkit::TextOption(meta, metaDatabaseVersion, version)) {
    throw std::runtime_error("GetOption metaDatabaseVersion: " + ErrorText(meta));
  }
  const auto digits = version.find_first_of("0123456789");
  if (digits == std::string::npos) throw std::runtime_error("no version in " + version);
  // atoi stops at the first character that is not a digit: "PostgreSQL 15.4 on ..." is read from
  // index 11 and gives 15.
  return std::atoi(version.c_str() + digits);
}

}  // namespace bwk::test
