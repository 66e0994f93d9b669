// How the driver describes a cursor's columns, read as a host reads it.
#ifndef BWK_HOSTKIT_COLUMNS_H
#define BWK_HOSTKIT_COLUMNS_H

#include <cstdint>
#include <string>
#include <vector>

#include "dbxpress.h"

namespace bwk::hostkit {

struct Column {
  std::string name;
  std::uint16_t type = fldUNKNOWN;  // the logical type, which chooses the getter
  std::uint16_t subtype = 0;
  std::uint32_t length = 0;  // sizes the buffers of getString and getBytes
  std::int16_t precision = 0;
  std::int16_t scale = 0;
  bool nullable = false;
  bool autoIncrement = false;
};

// Describes column `number` (from 1). False, with the cursor's text in
// `error`, when the driver refuses one of the questions.
bool DescribeColumn(ISQLCursor* cursor, std::uint16_t number, Column& column, std::string& error);

// Describes every column of the cursor.
bool DescribeColumns(ISQLCursor* cursor, std::vector<Column>& columns, std::string& error);

}  // namespace bwk::hostkit

#endif  // BWK_HOSTKIT_COLUMNS_H
