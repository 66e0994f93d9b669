// Result sets as text: an aligned table for people, RFC 4180 CSV for
// programs. Pure functions.
#ifndef BWK_TOOLS_DBXSQL_RESULT_FORMAT_H
#define BWK_TOOLS_DBXSQL_RESULT_FORMAT_H

#include <cstddef>
#include <string>

#include "tools/dbxsql/result_set.h"

namespace bwk::dbxsql {

// How a null value shows in a table.
inline constexpr const char* kNullText = "<null>";

// Column names centred over a rule, values padded to the widest of their
// column (numbers to the right), nulls as kNullText, line breaks and tabs
// inside values as \n, \r and \t, and a closing "(N rows)".
std::string FormatTable(const ResultSet& result);

// A header line of column names, then one line a row, each ended by CR LF.
// A field is quoted when it holds a comma, a double quote, CR or LF, or is
// empty; a null is an empty unquoted field.
std::string FormatCsv(const ResultSet& result);

// "(1 row)", "(N rows)".
std::string RowCountText(std::size_t rows);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_RESULT_FORMAT_H
