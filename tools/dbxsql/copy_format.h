// \copy's command line and its two data formats, as PostgreSQL's COPY
// writes and reads them: text (a delimiter, tab by default, \N for a null,
// backslash escapes) and CSV (a delimiter, comma by default, fields in
// double quotes where needed, a null as an unquoted empty field). Pure.
#ifndef BWK_TOOLS_DBXSQL_COPY_FORMAT_H
#define BWK_TOOLS_DBXSQL_COPY_FORMAT_H

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace bwk::dbxsql {

struct CopyRequest {
  std::string table;                 // as typed, for SQL; "(QUERY) AS q" for a query
  std::string query;                 // (QUERY) TO: the query; empty for a table
  std::vector<std::string> columns;  // as typed; empty: all
  bool from = true;                  // FROM (load) or TO (unload)
  enum class Place { kFile, kStdin, kStdout } place = Place::kFile;
  std::string path;
  bool processStdin = false;  // PSTDIN: dbxsql's standard input, whatever the script
  bool csv = false;
  bool header = false;
  char delimiter = '\t';
  std::string nullText = "\\N";
  char quote = '"';
};

// Reads "TABLE [(COLUMNS)] FROM|TO ..." or "(QUERY) TO ...": "TABLE [(COLUMNS)] FROM|TO
// FILE|STDIN|STDOUT|PSTDIN|PSTDOUT [WITH]
// [(OPTION [VALUE], ...)] | [CSV] [HEADER] [DELIMITER [AS] 'C'] [NULL [AS]
// 'TEXT'] [QUOTE [AS] 'C'] [FORMAT csv|text] ...". FILE may be in single
// quotes. Nothing, with the reason in `error`, for what it cannot read.
std::optional<CopyRequest> ParseCopyCommand(const std::string& text, std::string& error);

// The fields of one row; a null is none.
using CopyRow = std::vector<std::optional<std::string>>;

// Reads rows from a stream in the request's format, one at a time, so a file of
// any size takes the memory of a row. A CSV field in quotes may span lines.
class CopyReader {
 public:
  CopyReader(std::istream& in, const CopyRequest& request) : in_(in), request_(request) {}
  // False at the end, or with the reason in `error` for a broken row.
  bool Next(CopyRow& row, std::string& error);
  // The line the last row ended on, from 1.
  std::size_t line() const { return line_; }

 private:
  bool NextCsv(CopyRow& row, std::string& error);
  bool NextText(CopyRow& row);
  std::istream& in_;
  const CopyRequest& request_;
  std::size_t line_ = 0;
};

// Appends one row in the request's format, ended by "\n".
void AppendCopyRow(const std::vector<const std::string*>& fields, const CopyRequest& request,
                   std::string& out);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_COPY_FORMAT_H
