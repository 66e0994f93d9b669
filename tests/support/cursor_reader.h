// Reading cursors as a host does, for the integration tests: the host kit's
// reader, with every failure thrown as std::runtime_error so that GoogleTest
// reports it as the test's failure.
#ifndef BWK_TESTS_SUPPORT_CURSOR_READER_H
#define BWK_TESTS_SUPPORT_CURSOR_READER_H

#include <cstdint>
#include <string>
#include <vector>

#include "dbxpress.h"
#include "hostkit/columns.h"
#include "tests/support/host.h"

namespace bwk::test {

using ColumnDescription = hostkit::Column;

// Runs a query through a fresh command; throws with the command's error text
// when it fails or returns no cursor.
Held<ISQLCursor> Query(ISQLConnection* conn, const std::string& sql);

ColumnDescription Describe(ISQLCursor* cursor, std::uint16_t column);
std::vector<ColumnDescription> DescribeAll(ISQLCursor* cursor);

// The current row's value as the host kit's display text, through the getter
// of the column's logical type; "NULL" for a null value.
std::string ValueText(ISQLCursor* cursor, std::uint16_t column);

// Every remaining row, as display texts.
std::vector<std::vector<std::string>> ReadAll(ISQLCursor* cursor);

// The first column of the first row of a query.
std::string Scalar(ISQLConnection* conn, const std::string& sql);

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_CURSOR_READER_H
