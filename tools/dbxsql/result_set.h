// A result read from a cursor: how the driver describes each column, and
// each value as display text (plus the raw bytes of byte and BLOB values,
// which \export writes out).
#ifndef BWK_TOOLS_DBXSQL_RESULT_SET_H
#define BWK_TOOLS_DBXSQL_RESULT_SET_H

#include <cstddef>
#include <string>
#include <vector>

#include "hostkit/columns.h"

namespace bwk::dbxsql {

using Column = hostkit::Column;

struct Cell {
  bool isNull = false;
  bool failed = false;  // the getter failed; text says why
  std::string text;     // display text
  std::string content;  // the bytes of a var-bytes or BLOB value
};

struct ResultSet {
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
  // Rows printed after those kept: a streamed result keeps only its first
  // rows for \export.
  std::size_t droppedRows = 0;
};

// A cell that shows `text`.
inline Cell TextCell(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

// A column of a table dbxsql makes itself, such as a catalogue listing.
inline Column NamedColumn(std::string name, std::uint16_t type = fldZSTRING) {
  Column column;
  column.name = std::move(name);
  column.type = type;
  return column;
}

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_RESULT_SET_H
