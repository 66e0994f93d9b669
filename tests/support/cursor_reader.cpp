/*
 * Turns the host kit's error returns into exceptions and its values into display text. Query runs
 * SQL and hands over the cursor. DescribeAll, ValueText and ReadAll each open a new reader on the
 * cursor they are given, so nothing is kept between calls. ValueText reads the row the cursor
 * already stands on, while ReadAll does the stepping itself.
 */
#include "tests/support/cursor_reader.h"

#include <stdexcept>

#include "hostkit/cursor_reader.h"
#include "hostkit/statement.h"
#include "hostkit/value_text.h"

namespace bwk::test {
namespace {

hostkit::CursorReader OpenReader(ISQLCursor* cursor) {
  hostkit::CursorReader reader;
  std::string error;
  if (!reader.Open(cursor, error)) throw std::runtime_error(error);
  return reader;
}

std::string TextOf(const hostkit::Value& value, std::size_t index) {
  // A failed getter throws before the null flag is looked at, so a failure never shows up as
  // "NULL". The index counts from 0 and the message from 1: index 0 is reported as column 1.
  if (value.Failed()) {
    throw std::runtime_error(hostkit::FailureText("getter for column " + std::to_string(index + 1),
                                                  value.rc, value.error));
  }
  return value.isNull ? "NULL" : hostkit::ValueText(value);
}

}  // namespace

Held<ISQLCursor> Query(ISQLConnection* conn, const std::string& sql) {
  hostkit::Executed executed;
  std::string error;
  if (!hostkit::ExecuteImmediate(conn, sql, executed, error)) {
    throw std::runtime_error("query " + sql + ": " + error);
  }
  if (!executed.cursor) throw std::runtime_error("query " + sql + " returned no cursor");
  // A member is not moved implicitly on return, so the move is written out.
  return std::move(executed.cursor);
}

ColumnDescription Describe(ISQLCursor* cursor, std::uint16_t column) {
  ColumnDescription d;
  std::string error;
  if (!hostkit::DescribeColumn(cursor, column, d, error)) throw std::runtime_error(error);
  return d;
}

std::vector<ColumnDescription> DescribeAll(ISQLCursor* cursor) {
  return OpenReader(cursor).columns();
}

std::string ValueText(ISQLCursor* cursor, std::uint16_t column) {
  hostkit::CursorReader reader = OpenReader(cursor);
  // Columns count from 1 here and from 0 in the reader. Column 0 would wrap to a huge index, so
  // callers must pass at least 1.
  return TextOf(reader.Read(column - 1u), column - 1u);
}

std::vector<std::vector<std::string>> ReadAll(ISQLCursor* cursor) {
  hostkit::CursorReader reader = OpenReader(cursor);
  std::vector<std::vector<std::string>> rows;
  std::string error;
  hostkit::CursorReader::Step step;
  while ((step = reader.Next(error)) == hostkit::CursorReader::Step::kRow) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < reader.columns().size(); ++c) {
      row.push_back(TextOf(reader.Read(c), c));
    }
    rows.push_back(std::move(row));
  }
  // The loop also ends when a step fails; without this check a failure midway would pass as a
  // shorter result.
  if (step == hostkit::CursorReader::Step::kFailed) throw std::runtime_error(error);
  return rows;
}

std::string Scalar(ISQLConnection* conn, const std::string& sql) {
  auto cursor = Query(conn, sql);
  // ValueText does no stepping, so the new cursor has to be moved onto its first row here.
  if (cursor->next() != SQL_SUCCESS) throw std::runtime_error("no row from " + sql);
  return ValueText(cursor.get(), 1);
}

}  // namespace bwk::test
