// What the catalogue commands make of the metadata interface's rows: which
// objects a person asked for (user objects unless S, a pattern that may
// name a schema) and their kinds and flags by name. Pure functions.
#ifndef BWK_TOOLS_DBXSQL_CATALOGUE_VIEW_H
#define BWK_TOOLS_DBXSQL_CATALOGUE_VIEW_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bwk::dbxsql {

// A pattern as typed: [SCHEMA.]NAME, each a LIKE pattern (% and _, with a
// backslash before a character to take it as it is). Letters are lowercased,
// as the driver does with its name patterns.
struct ObjectPattern {
  std::optional<std::string> schema;  // when the pattern names one
  std::optional<std::string> name;    // none: every name
};
ObjectPattern ParsePattern(const char* text);

// Whether `text` matches the LIKE pattern, case and all.
bool LikeMatch(std::string_view pattern, std::string_view text);

// The server's own schemas: pg_catalog, information_schema, pg_toast and
// its temporary kin.
bool IsSystemSchema(std::string_view schema);

// Kinds by name: "table", "view", "system view", ...
std::string TableKind(std::uint32_t tableType);
std::string ProcedureKind(std::uint32_t procType);
std::string IndexKind(std::uint32_t indexType);
// The flags of a getColumns row: "rowid", "version", "autoinc", "default",
// joined by commas; "" for none.
std::string ColumnFlags(std::uint32_t columnType);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_CATALOGUE_VIEW_H
