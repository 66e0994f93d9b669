// A result read whole from a cursor: how the driver describes each column,
// and each value as display text (plus the raw bytes of byte and BLOB
// values, which \export writes out).
#ifndef BWK_TOOLS_DBXSQL_RESULT_SET_H
#define BWK_TOOLS_DBXSQL_RESULT_SET_H

#include <cstdint>
#include <string>
#include <vector>

namespace bwk::dbxsql {

struct Column {
  std::string name;
  std::uint16_t type = 0;
  std::uint16_t subtype = 0;
  std::uint32_t length = 0;
  std::int16_t precision = 0;
  std::int16_t scale = 0;
  bool nullable = false;
  bool autoIncrement = false;
};

struct Cell {
  bool isNull = false;
  bool failed = false;  // the getter failed; text says why
  std::string text;     // display text
  std::string content;  // the bytes of a var-bytes or BLOB value
};

struct ResultSet {
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
};

// A cell that shows `text`.
inline Cell TextCell(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_RESULT_SET_H
