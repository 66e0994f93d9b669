// The catalogue statements behind the metadata requests, built from texts
// that are already escaped for a string literal. Nothing here talks to a
// server: every function is pure and is tested on its own.
#ifndef BWK_SESSION_METADATA_STATEMENTS_H
#define BWK_SESSION_METADATA_STATEMENTS_H

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "dbxpress.h"

namespace bwk {

// Object kinds of getObjectList, as include/dbxpress.h publishes them.
enum ObjectListType : std::int32_t {
  kObjectDatabases = objDatabases,
  kObjectDataTypes = objDataTypes,
  kObjectTables = objTables,
  kObjectViews = objViews,
  kObjectSynonyms = objSynonyms,
  kObjectProcedures = objProcedures,
  kObjectUsers = objUsers,
  kObjectRoles = objRoles,
  kObjectUserTypes = objUserTypes,
};

// The pattern a host's name stands for: every name ("%%") when the name is
// null, else the text itself, lowercased when `lowerCase` is set. An empty
// text stays empty.
std::string NamePattern(const char* name, bool lowerCase);

// `text` with every letter lowercased under the calling thread's LC_CTYPE
// locale, character by character in that locale's multibyte encoding. Bytes
// that do not form a character there are kept as they are. In the C locale
// only A to Z change; in a UTF-8 locale every letter that has a lowercase form.
std::string LowerCase(std::string_view text);

// " where ((COLUMN & mask) > 0)" for a mask, or "" for mask 0.
std::string MaskFilter(std::string_view column, std::uint32_t mask);

// The statement of getObjectList for `type`: empty for an unknown type.
// `database` is the escaped database name.
std::string ObjectListStatement(std::int32_t type, std::string_view database);

// The pattern requests. `database` is an escaped text; `columnPattern` is
// the column pattern as the statement holds it, a string literal or a
// parameter marker; each condition comes from NameCondition (name_match.h)
// over the aliases the statements give the named objects: c (tables,
// columns), p (procedures) and C2 (the indexed table), with n.nspname their
// schema's name. `filter` comes from MaskFilter.
std::string TablesStatement(std::string_view database, std::string_view tableCondition,
                            std::string_view filter);
std::string ProceduresStatement(std::string_view database, std::string_view procedureCondition,
                                std::string_view filter);
std::string ColumnsStatement(std::string_view database, std::string_view tableCondition,
                             std::string_view columnPattern, std::string_view filter);
std::string IndicesStatement(std::string_view database, std::string_view tableCondition,
                             std::string_view filter);

}  // namespace bwk

#endif  // BWK_SESSION_METADATA_STATEMENTS_H
