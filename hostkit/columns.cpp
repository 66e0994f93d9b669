/*
 * Asks the cursor one question at a time about a column and stops at the first refusal.
 * DescribeColumns takes the count and runs DescribeColumn over the numbers from 1, and both leave
 * a refusal to Failed, which words the error. Fields filled before a refusal keep their new
 * values, so a description counts only when the result is true.
 */
#include "hostkit/columns.h"

#include "hostkit/error_text.h"

namespace bwk::hostkit {
namespace {

// Returns false in every case, so a caller can word the error and leave in one statement.
bool Failed(ISQLCursor* cursor, const char* question, SQLResult rc, std::string& error) {
  error = FailureText(question, rc, ErrorText(cursor));
  return false;
}

}  // namespace

bool DescribeColumn(ISQLCursor* cursor, std::uint16_t number, Column& column, std::string& error) {
  std::uint16_t nameLength = 0;
  SQLResult rc = cursor->getColumnNameLength(number, &nameLength);
  if (rc != SQL_SUCCESS) return Failed(cursor, "getColumnNameLength", rc, error);
  // One char beyond the reported length holds the NUL: a name of 5 gets 6 zeroed chars.
  std::vector<char> name(nameLength + 1u, '\0');
  if ((rc = cursor->getColumnName(number, name.data())) != SQL_SUCCESS) {
    return Failed(cursor, "getColumnName", rc, error);
  }
  column.name = name.data();
  if ((rc = cursor->getColumnType(number, &column.type, &column.subtype)) != SQL_SUCCESS) {
    return Failed(cursor, "getColumnType", rc, error);
  }
  if ((rc = cursor->getColumnLength(number, &column.length)) != SQL_SUCCESS) {
    return Failed(cursor, "getColumnLength", rc, error);
  }
  if ((rc = cursor->getColumnPrecision(number, &column.precision)) != SQL_SUCCESS) {
    return Failed(cursor, "getColumnPrecision", rc, error);
  }
  if ((rc = cursor->getColumnScale(number, &column.scale)) != SQL_SUCCESS) {
    return Failed(cursor, "getColumnScale", rc, error);
  }
  std::int32_t flag = 0;
  if ((rc = cursor->isNullable(number, &flag)) != SQL_SUCCESS) {
    return Failed(cursor, "isNullable", rc, error);
  }
  column.nullable = flag != 0;
  if ((rc = cursor->isAutoIncrement(number, &flag)) != SQL_SUCCESS) {
    return Failed(cursor, "isAutoIncrement", rc, error);
  }
  column.autoIncrement = flag != 0;
  return true;
}

bool DescribeColumns(ISQLCursor* cursor, std::vector<Column>& columns, std::string& error) {
  columns.clear();
  std::uint16_t count = 0;
  if (const SQLResult rc = cursor->getColumnCount(&count); rc != SQL_SUCCESS) {
    return Failed(cursor, "getColumnCount", rc, error);
  }
  // After a refusal the vector still has `count` entries, those past the refused column at their
  // defaults.
  columns.resize(count);
  for (std::uint16_t c = 1; c <= count; ++c) {
    if (!DescribeColumn(cursor, c, columns[c - 1], error)) return false;
  }
  return true;
}

}  // namespace bwk::hostkit
