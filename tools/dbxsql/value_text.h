// Display texts for the values a host receives through the cursor getters:
// the records and numbers of the interfaces turned into what a person reads.
// Pure functions.
#ifndef BWK_TOOLS_DBXSQL_VALUE_TEXT_H
#define BWK_TOOLS_DBXSQL_VALUE_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "dbxpress.h"

namespace bwk::dbxsql {

// The decimal text of a TBcd: sign, digits, and a point before the places.
std::string BcdText(const TBcd& bcd);

// An ISO date (YYYY-MM-DD) from a day number, 0001-01-01 being day 1; years
// before 1 are astronomical with a sign (44 BC is -0043).
std::string DayNumberText(std::int32_t day);

// HH:MM:SS from milliseconds since midnight, with .mmm when not whole.
std::string TimeOfDayText(std::int32_t milliseconds);

// YYYY-MM-DD HH:MM:SS, with .mmm when Fractions (milliseconds) is not 0;
// the year as DayNumberText writes it.
std::string TimeStampText(const TSQLTimeStamp& ts);

// The shortest text that reads back as the same double.
std::string DoubleText(double value);

// Bytes as "\x" followed by two lower-case hex digits a byte.
std::string HexText(std::string_view bytes);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_VALUE_TEXT_H
