// How a host's object name selects catalogue rows. A name may be qualified
// ("s1.dup", "\"My Schema\".\"Dup\"", even "db.s1.dup"); each part written
// without quotes matches a name as given or lowercased, literally or as a
// LIKE pattern, and a part in double quotes matches exactly. An unqualified
// name means what the search path finds by that name, as in a statement;
// only when it finds nothing does an unqualified pattern (a name with %, _
// or the LIKE escape \, unquoted) match in every schema.
#ifndef BWK_SESSION_NAME_MATCH_H
#define BWK_SESSION_NAME_MATCH_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bwk {

// One part of a host's name.
struct NamePart {
  std::string Text;     // without its quotes; a doubled quote inside stands for one
  bool Quoted = false;  // written in double quotes
};

// Splits `name` at every dot that is not inside double quotes. A name
// without a dot gives one part; "a." gives "a" and an empty part.
std::vector<NamePart> SplitQualifiedName(std::string_view name);

// Where a kind of catalogue object keeps its names.
struct CatalogueNames {
  std::string_view Table;       // "pg_catalog.pg_class"
  std::string_view NameColumn;  // "relname"
  std::string_view Visible;     // "pg_catalog.pg_table_is_visible"
};
inline constexpr CatalogueNames kRelationNames{"pg_catalog.pg_class", "relname",
                                               "pg_catalog.pg_table_is_visible"};
inline constexpr CatalogueNames kFunctionNames{"pg_catalog.pg_proc", "proname",
                                               "pg_catalog.pg_function_is_visible"};

// Writes a text into the statement: a string literal that holds it, or a
// parameter marker ($n) whose value it becomes. Each call writes a new one,
// so that the server gives every place the type its context asks for, as
// it would an untyped literal there.
using LiteralWriter = std::function<std::string(const std::string&)>;

// The condition that selects what the host's `name` means, over the object
// `alias` (of the kind `names` describes) and its schema's name
// `schemaColumn`. A null name means every object. `lowerCase` lowercases an
// unquoted part under the client's locale; the server's lower() is tried too.
std::string NameCondition(const char* name, const CatalogueNames& names, std::string_view alias,
                          std::string_view schemaColumn, const LiteralWriter& literal,
                          const std::function<std::string(std::string_view)>& lowerCase);

}  // namespace bwk

#endif  // BWK_SESSION_NAME_MATCH_H
