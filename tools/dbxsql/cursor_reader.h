// Reads a cursor as a host application does: the column descriptions, then
// every row, each value through the getter that matches its column's
// logical type.
#ifndef BWK_TOOLS_DBXSQL_CURSOR_READER_H
#define BWK_TOOLS_DBXSQL_CURSOR_READER_H

#include <string>

#include "dbxpress.h"
#include "tools/dbxsql/result_set.h"

namespace bwk::dbxsql {

// Reads the remaining rows. Returns false, with the driver's text in
// `error`, when the columns cannot be described or the cursor cannot step
// on; a value whose getter fails becomes a failed cell and reading goes on.
bool ReadResult(ISQLCursor* cursor, ResultSet& result, std::string& error);

// Describes the cursor's columns only.
bool DescribeColumns(ISQLCursor* cursor, std::vector<Column>& columns, std::string& error);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_CURSOR_READER_H
