// Reads a cursor's rows into a result of display texts, through the host
// kit's reader: every value with the getter of its column's logical type.
#ifndef BWK_TOOLS_DBXSQL_CURSOR_READER_H
#define BWK_TOOLS_DBXSQL_CURSOR_READER_H

#include <cstddef>
#include <string>

#include "dbxpress.h"
#include "hostkit/cursor_reader.h"
#include "tools/dbxsql/result_set.h"

namespace bwk::dbxsql {

enum class ReadEnd { kEnd, kLimit, kFailed, kInterrupted };

// A value as a cell: its display text (or why its getter failed) and the
// bytes of a byte or BLOB value.
Cell CellOf(const hostkit::Value& value);

// Reads up to `limit` more rows of `reader` (0: all) and appends them to
// `result.rows`. A value whose getter fails becomes a failed cell and
// reading goes on; kFailed, with the driver's text in `error`, when the
// cursor cannot step on; kInterrupted when Ctrl-C came in between rows.
ReadEnd ReadRows(hostkit::CursorReader& reader, ResultSet& result, std::size_t limit,
                 std::string& error);

// Describes the cursor and reads all its rows. False, with the driver's text
// (or that it was interrupted) in `error`, when that did not work out.
bool ReadResult(ISQLCursor* cursor, ResultSet& result, std::string& error);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_CURSOR_READER_H
