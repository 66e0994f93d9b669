// Result sets as text: an aligned table for people, RFC 4180 CSV for
// programs. Pure functions.
#ifndef BWK_TOOLS_DBXSQL_RESULT_FORMAT_H
#define BWK_TOOLS_DBXSQL_RESULT_FORMAT_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/dbxsql/result_set.h"

namespace bwk::dbxsql {

// How a null value shows in a table.
inline constexpr const char* kNullText = "<null>";

// What ends a value cut for display.
inline constexpr const char* kCutMarker = "...";

// `text` when it takes at most `width` columns (or `width` is 0), else its
// longest prefix that fits with kCutMarker after it.
std::string CutForDisplay(const std::string& text, std::size_t width);

// The lines of a page of rows: with `header`, the column names centred over
// a rule first; values padded to the widest of their column in this page
// (numbers to the right), nulls as kNullText, line breaks and tabs inside
// values as \n, \r and \t. A name or value wider than `maxValueWidth`
// columns (0: no limit) is cut with kCutMarker. No closing count.
std::string FormatTablePage(const ResultSet& page, bool header, std::size_t maxValueWidth);

// The whole result as one page with its header, and a closing "(N rows)".
std::string FormatTable(const ResultSet& result, std::size_t maxValueWidth = 0);

// A header line of column names, then one line a row, each ended by CR LF.
// A field is quoted when it holds a comma, a double quote, CR or LF, or is
// empty; a null is an empty unquoted field. Values are never cut.
std::string CsvHeader(const std::vector<Column>& columns);
std::string CsvRow(const std::vector<Cell>& row);
std::string FormatCsv(const ResultSet& result);

// "(1 row)", "(N rows)".
std::string RowCountText(std::size_t rows);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_RESULT_FORMAT_H
