// Reading cursors as a host does, for the integration tests: run a query,
// describe its columns, and read values through the getter that matches each
// column's logical type.
#ifndef BWK_TESTS_SUPPORT_CURSOR_READER_H
#define BWK_TESTS_SUPPORT_CURSOR_READER_H

#include <cstdint>
#include <string>
#include <vector>

#include "dbxpress.h"
#include "tests/support/host.h"

namespace bwk::test {

struct ColumnDescription {
  std::string name;
  std::uint16_t type = 0;
  std::uint16_t subtype = 0;
  std::uint32_t length = 0;
  std::int16_t precision = 0;
  std::int16_t scale = 0;
  bool nullable = false;
  bool autoIncrement = false;
};

// Runs a query through a fresh command; throws with the command's error text
// when it fails or returns no cursor.
Held<ISQLCursor> Query(ISQLConnection* conn, const std::string& sql);

ColumnDescription Describe(ISQLCursor* cursor, std::uint16_t column);
std::vector<ColumnDescription> DescribeAll(ISQLCursor* cursor);

// The current row's value as display text, through the getter of the column's
// logical type; "NULL" for a null value.
std::string ValueText(ISQLCursor* cursor, std::uint16_t column);

// Every remaining row, as display texts.
std::vector<std::vector<std::string>> ReadAll(ISQLCursor* cursor);

// The first column of the first row of a query.
std::string Scalar(ISQLConnection* conn, const std::string& sql);

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_CURSOR_READER_H
