// Texts for the values a host receives through the cursor getters: the
// records and numbers of the interfaces as a person reads them. Pure
// functions, independent of the locale.
#ifndef BWK_HOSTKIT_VALUE_TEXT_H
#define BWK_HOSTKIT_VALUE_TEXT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dbxpress.h"
#include "hostkit/cursor_reader.h"

namespace bwk::hostkit {

// The decimal text of a TBcd: "-" for a value below zero, the integer
// digits without leading zeros (at least "0"), and "." with exactly `places`
// fraction digits when there are places. Places beyond the stored digits
// are leading fraction zeros (precision 1, places 3, digit 5: "0.005"); a
// zero is never negative. Nothing for a record that is not a TBcd: more than
// 64 digits, or a nibble above 9 among them.
std::optional<std::string> BcdText(const TBcd& bcd);

// An ISO date (YYYY-MM-DD) from a day number, 0001-01-01 being day 1; years
// before 1 are astronomical with a sign (44 BC is -0043).
std::string DayNumberText(std::int32_t day);

// HH:MM:SS from milliseconds since midnight, with .mmm when not whole.
std::string TimeOfDayText(std::int32_t milliseconds);

// YYYY-MM-DD HH:MM:SS, with .mmm when Fractions (milliseconds) is not 0;
// the year as DayNumberText writes it.
std::string TimeStampText(const TSQLTimeStamp& ts);

// The shortest text that reads back as the same double; NaN, Infinity and
// -Infinity as the server writes them.
std::string DoubleText(double value);

// Bytes as "\x" followed by two lower-case hex digits a byte.
std::string HexText(std::string_view bytes);

// The text of a value that was read (neither null nor failed): the above by
// its logical type; a string as it is; a BLOB by its subtype: a memo as its
// text, a large object as "<blob N bytes>", other bytes as HexText.
std::string ValueText(const Value& value);

// The same texts appended to `text`, for writers of many values that keep
// one buffer; AppendBcdText appends nothing and answers false where BcdText
// has nothing.
bool AppendBcdText(std::string& text, const TBcd& bcd);
void AppendDayNumberText(std::string& text, std::int32_t day);
void AppendTimeOfDayText(std::string& text, std::int32_t milliseconds);
void AppendTimeStampText(std::string& text, const TSQLTimeStamp& ts);
void AppendDoubleText(std::string& text, double value);
void AppendHexText(std::string& text, std::string_view bytes);
void AppendValueText(std::string& text, const Value& value);

}  // namespace bwk::hostkit

#endif  // BWK_HOSTKIT_VALUE_TEXT_H
