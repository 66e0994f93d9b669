// Prints a cursor's rows while they are read, so that a result of any size
// takes the memory of one page: CSV a row at a time as it comes, an aligned
// table a page at a time, each page's columns as wide as its own values
// (the header comes with the first page, the count of rows at the end).
#ifndef BWK_TOOLS_DBXSQL_RESULT_STREAM_H
#define BWK_TOOLS_DBXSQL_RESULT_STREAM_H

#include <cstddef>
#include <ostream>
#include <string>

#include "dbxpress.h"
#include "tools/dbxsql/result_set.h"

namespace bwk::dbxsql {

struct StreamLayout {
  bool csv = false;
  std::size_t pageRows = 1000;    // rows of a page of an aligned table
  std::size_t maxValueWidth = 0;  // wider table values are cut; 0: none
  std::size_t keptRows = 1000;    // rows kept for \export
  std::string nullText;           // how a null shows
  bool expanded = false;          // a record a block (\x)
  std::size_t expandBeyond = 0;   // a page wider than this is expanded; 0: never
};

// Reads `cursor` to its end and prints its rows to `out` as `layout` says.
// The first layout.keptRows rows stay in `kept` (with the columns, and in
// droppedRows how many more were printed). False with the reason in
// `error` when the cursor cannot step on or Ctrl-C came: what was printed
// stays printed, and a table's unfinished page is dropped.
bool StreamResult(ISQLCursor* cursor, const StreamLayout& layout, std::ostream& out,
                  ResultSet& kept, std::string& error);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_RESULT_STREAM_H
