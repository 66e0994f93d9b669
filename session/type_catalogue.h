// The server's type catalogue: which logical type and subtype each server
// type oid maps to.
#ifndef BWK_SESSION_TYPE_CATALOGUE_H
#define BWK_SESSION_TYPE_CATALOGUE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "libpq/libpq_entries.h"

namespace bwk {

struct TBWKTypeMapping {
  // Oids are unsigned: the server hands out oids above 2^31 once its counter
  // has run that far, and orders them unsigned.
  ::Oid Oid = 0;
  std::string TypeName;
  std::uint16_t LogicalType = 0;
  std::uint16_t SubType = 0;
  bool IsArray = false;
  // The name matched a row of the mapping table (else it is kept as a string).
  bool Listed = false;
  // An enum's longest label in characters, the bound of its values as a
  // declared length bounds a varchar's; 0 for every other type. Labels added
  // since the catalogue was loaded are not counted.
  std::int32_t EnumLabelCharacters = 0;
};

// Ascending by oid, one record per oid.
using TBWKTypeMappings = std::vector<TBWKTypeMapping>;

struct LogicalTypeOf {
  std::uint16_t LogicalType;
  std::uint16_t SubType;
};

// The mapping table: the logical type and subtype of a type name, or nothing
// when the name is not listed.
std::optional<LogicalTypeOf> MapTypeName(std::string_view name, bool textAsMemo);

// The mapping table's subtypes as an SQL expression over the type name
// expression `typeName`: the subtype a column of that type (or an array of
// it) is described with, 0 for a type without one, as a smallint.
std::string SubTypeSql(std::string_view typeName);

// Appends the record for one catalogue row (oid text, type name). A name
// that begins with "_" is an array, which is not listed whatever its element.
// Unlisted types are kept as strings only when asked to. Fails, appending
// nothing, when the oid text is not an oid.
Status AppendTypeMapping(TBWKTypeMappings& mappings, const char* oidText, std::string_view name,
                         bool textAsMemo, bool keepUnlistedTypes);

// Rebuilds `mappings` from the server's pg_type and, for enums, pg_enum. Fails when the catalogue
// cannot be read; the array is then left as it was.
Status LoadTypeMappings(PGconn* conn, TBWKTypeMappings& mappings, bool textAsMemo,
                        bool keepUnlistedTypes);

// Binary search by oid: the record of `oid`, or null when there is none.
const TBWKTypeMapping* FindTypeMapping(Oid oid, const TBWKTypeMappings& mappings);

}  // namespace bwk

#endif  // BWK_SESSION_TYPE_CATALOGUE_H
