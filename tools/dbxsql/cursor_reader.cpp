/*
 * Drains a driver cursor into a ResultSet. ReadResult opens the reader and copies its columns,
 * then ReadRows steps it row by row and passes each value through CellOf. A failed getter becomes
 * an error text in its cell, so one bad value does not end the read.
 */
#include "tools/dbxsql/cursor_reader.h"

#include "hostkit/value_text.h"
#include "tools/dbxsql/statement_cancel.h"

namespace bwk::dbxsql {
Cell CellOf(const hostkit::Value& value) {
  Cell cell;
  if (value.Failed()) {
    cell.failed = true;
    cell.text = "<error: " +
                (value.error.empty() ? "result code " + std::to_string(value.rc) : value.error) +
                ">";
    return cell;
  }
  cell.isNull = value.isNull;
  if (cell.isNull) return cell;
  cell.text = hostkit::ValueText(value);
  if (value.type == fldBLOB || value.type == fldBYTES || value.type == fldVARBYTES) {
    cell.content.assign(value.bytes);
  }
  return cell;
}

ReadEnd ReadRows(hostkit::CursorReader& reader, ResultSet& result, std::size_t limit,
                 std::string& error) {
  const std::size_t count = reader.columns().size();
  for (std::size_t read = 0; limit == 0 || read < limit; ++read) {
    // Asked before each step, so a row is appended whole or not at all.
    if (StatementInterrupted()) return ReadEnd::kInterrupted;
    switch (reader.Next(error)) {
      case hostkit::CursorReader::Step::kEnd:
        return ReadEnd::kEnd;
      case hostkit::CursorReader::Step::kFailed:
        return ReadEnd::kFailed;
      case hostkit::CursorReader::Step::kRow:
        break;
    }
    std::vector<Cell> row;
    row.reserve(count);
    for (std::size_t i = 0; i < count; ++i) row.push_back(CellOf(reader.Read(i)));
    result.rows.push_back(std::move(row));
  }
  return ReadEnd::kLimit;
}

bool ReadResult(ISQLCursor* cursor, ResultSet& result, std::string& error) {
  hostkit::CursorReader reader;
  // Cleared before opening, so a failed open leaves no rows of an earlier result.
  result.rows.clear();
  if (!reader.Open(cursor, error)) return false;
  result.columns = reader.columns();
  // A limit of 0 reads to the cursor's end, so the default case stands for kEnd.
  switch (ReadRows(reader, result, 0, error)) {
    case ReadEnd::kInterrupted:
      error = "canceled: the rows read so far are dropped";
      return false;
    case ReadEnd::kFailed:
      return false;
    default:
      return true;
  }
}

}  // namespace bwk::dbxsql
