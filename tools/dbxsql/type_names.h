// Names of the logical field types and subtypes, as the interface header
// declares them, for describing columns to a person.
#ifndef BWK_TOOLS_DBXSQL_TYPE_NAMES_H
#define BWK_TOOLS_DBXSQL_TYPE_NAMES_H

#include <cstdint>
#include <string>

namespace bwk::dbxsql {

// "fldINT32" for 6; the number itself for a type the header does not name.
std::string LogicalTypeName(std::uint16_t type);

// "fldstFIXED" for 31; "" for 0 (no subtype); else the number.
std::string SubTypeName(std::uint16_t subtype);

// Whether values of the type are numbers, shown right-aligned.
bool IsNumericType(std::uint16_t type);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_TYPE_NAMES_H
