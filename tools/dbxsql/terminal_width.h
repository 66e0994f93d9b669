// The width of the terminal dbxsql prints to, for cutting values that would
// not fit on one of its lines.
#ifndef BWK_TOOLS_DBXSQL_TERMINAL_WIDTH_H
#define BWK_TOOLS_DBXSQL_TERMINAL_WIDTH_H

#include <cstddef>

namespace bwk::dbxsql {

// The columns of the terminal standard output writes to; 0 when standard
// output is a file or a pipe, whose lines have no width.
std::size_t TerminalColumns();

// The lines of that terminal; 0 as above.
std::size_t TerminalRows();

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_TERMINAL_WIDTH_H
