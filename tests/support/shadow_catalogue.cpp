/*
 * Fills schema shadow with misleading tables, functions and a domain, and tells the tests' own
 * connections how to look past them. InstallShadowCatalogue sends its statements one by one
 * through Run, which throws at the first failure. Each statement tolerates objects that exist
 * already, so installing again in the same database is harmless.
 */
#include "tests/support/shadow_catalogue.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace bwk::test {
namespace {

// Tables named like catalogue tables and views, empty but for pg_type, whose
// rows call int4 bytea, text boolean and int8 text.
constexpr const char* kShadowTables[] = {
    "pg_type (oid oid, typname name)",
    "pg_user (usesysid oid, usename name)",
    "pg_roles (oid oid, rolname name)",
    "pg_group (grosysid oid, groname name)",
    "pg_class (oid oid, relname name, relkind char, relowner oid, relnamespace oid)",
    "pg_namespace (oid oid, nspname name)",
    "pg_attribute (attrelid oid, attname name, attnum int2, atttypid oid)",
    "pg_attrdef (adrelid oid, adnum int2, adbin text)",
    "pg_proc (oid oid, proname name, proowner oid, pronamespace oid)",
    "pg_index (indexrelid oid, indrelid oid)",
    "pg_database (oid oid, datname name, datdba oid)",
};

// The argument types repeat those of the real functions, because the search path only decides
// between functions of identical signature; with other types the real one could still be chosen.
constexpr const char* kShadowFunctions[] = {
    "version() returns text as $$ select 'shadowed version'::text $$",
    "lower(text) returns text as $$ select 'shadowed'::text $$",
    "pg_get_expr(pg_node_tree, oid) returns text as $$ select 'nextval(''x'')'::text $$",
    "pg_table_is_visible(oid) returns boolean as $$ select false $$",
    "pg_function_is_visible(oid) returns boolean as $$ select false $$",
    "current_database() returns name as $$ select 'shadow'::name $$",
};

void Run(PGconn* conn, const std::string& sql) {
  // The result is cleared on the throwing path too.
  std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn, sql.c_str()), &PQclear);
  const auto status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw std::runtime_error("shadow catalogue: " + sql + ": " + PQerrorMessage(conn));
  }
}

}  // namespace

bool ShadowCatalogueMode() {
  const char* mode = std::getenv("BWK_SHADOW_CATALOGUE");
  // Only the exact text "1" turns the mode on; "true" or an empty value leaves it off.
  return mode && std::string(mode) == "1";
}

const char* SideOptions() {
  return ShadowCatalogueMode() ? "-c search_path=public" : "";
}

void InstallShadowCatalogue(PGconn* conn) {
  // Raising the message level silences the "already exists, skipping" notices of the statements
  // below. It stays raised for the rest of this session.
  Run(conn, "set client_min_messages = warning; create schema if not exists shadow");
  for (const char* table : kShadowTables) {
    Run(conn, std::string("create table if not exists shadow.") + table);
  }
  // Rows go in only while the table is empty, so a second run doesn't double them.
  Run(conn,
      "insert into shadow.pg_type select * from (values (23::oid, 'bytea'::name), (25, 'bool'), "
      "(20, 'text')) v where not exists (select from shadow.pg_type)");
  for (const char* function : kShadowFunctions) {
    Run(conn, std::string("create or replace function shadow.") + function + " language sql");
  }
  // CREATE DOMAIN has no IF NOT EXISTS, so to_regtype, null for an unknown name, does the check.
  // The domain comes after the tables: with shadow first in the path, their int2 columns would
  // otherwise become text.
  Run(conn,
      "do $$ begin if to_regtype('shadow.int2') is null then create domain shadow.int2 as text; "
      "end if; end $$");
}

}  // namespace bwk::test
