// Result sets as text: an aligned table for people, RFC 4180 CSV for
// programs. Pure functions.
#ifndef BWK_TOOLS_DBXSQL_RESULT_FORMAT_H
#define BWK_TOOLS_DBXSQL_RESULT_FORMAT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dbxsql/result_set.h"

namespace bwk::dbxsql {

// What ends a value cut for display.
inline constexpr const char* kCutMarker = "...";

// `text` when it takes at most `width` columns (or `width` is 0), else its
// longest prefix that fits with kCutMarker after it.
std::string CutForDisplay(const std::string& text, std::size_t width);

// The lines of a page of rows: with `header`, the column names centred over
// a rule first; values padded to the widest of their column in this page
// (numbers to the right), nulls as `nullText`, line breaks and tabs inside
// values as \n, \r and \t. A name or value wider than `maxValueWidth`
// columns (0: no limit) is cut with kCutMarker. No closing count.
std::string FormatTablePage(const ResultSet& page, bool header, std::size_t maxValueWidth,
                            const std::string& nullText = "");

// How wide the widest line of FormatTablePage(page, true, ...) is.
std::size_t TablePageWidth(const ResultSet& page, std::size_t maxValueWidth,
                           const std::string& nullText = "");

// The rows of a page as psql's expanded display shows them: for each, a
// header "-[ RECORD N ]" (N from `firstRecord` on) drawn as wide as the
// records, then a line "NAME | VALUE" for each column, names padded to the
// widest. Values are shown and cut as in FormatTablePage.
std::string FormatExpandedPage(const ResultSet& page, std::size_t firstRecord,
                               std::size_t maxValueWidth, const std::string& nullText = "");

// The whole result as one page with its header, and a closing "(N rows)".
std::string FormatTable(const ResultSet& result, std::size_t maxValueWidth = 0,
                        const std::string& nullText = "");

// A header line of column names, then one line a row, each ended by CR LF.
// A field is quoted when it holds a comma, a double quote, CR or LF, or is
// empty; a null is `nullText`, unquoted when empty. Values are never cut.
std::string CsvHeader(const std::vector<Column>& columns);
// Appends one field of CSV (without its separator), quoted as above: the
// streamed CSV writes its rows this way, without a text a cell.
void AppendCsvField(std::string& out, std::string_view text);
// Makes the text of `out` from `start` on a CSV field, as AppendCsvField
// would have appended it: for a value written straight into `out`.
void QuoteCsvTail(std::string& out, std::size_t start);
std::string CsvRow(const std::vector<Cell>& row, const std::string& nullText = "");
std::string FormatCsv(const ResultSet& result, const std::string& nullText = "");

// "(1 row)", "(N rows)".
std::string RowCountText(std::size_t rows);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_RESULT_FORMAT_H
