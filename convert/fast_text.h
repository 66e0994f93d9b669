// The server's plain output of the commonest values read in one pass each,
// without allocating and without raising: the getters' fast path. Each
// returns false for any text it does not take (another form, a value out of
// range, a malformed text), and the caller then uses the general conversion,
// which reads every form it accepts and raises or reports the failures.
#ifndef BWK_CONVERT_FAST_TEXT_H
#define BWK_CONVERT_FAST_TEXT_H

#include <cstdint>
#include <string_view>

#include "dbxpress.h"

namespace bwk {

// An optional "-" and 1 to 10 decimal digits whose value fits 32 bits.
bool TryTextToInt32(std::string_view text, std::int32_t& value);

// An optional "-", integer digits and, after a ".", fraction digits: at most
// 64 digits once the integer's leading zeros are dropped. The record is as
// TextToBcd makes it.
bool TryTextToBcd(std::string_view text, TBcd& value);

// "YYYY-MM-DD HH:MM:SS" with an optional fraction of 1 to 6 digits, a valid
// date of years 1 to 9999 and a time before 24:00:00; Fractions holds the
// milliseconds. Anything else (a time zone, an era mark, a longer year,
// 24:00:00, infinity) is left to the general reader.
bool TryTextToTimeStamp(std::string_view text, TSQLTimeStamp& value);

}  // namespace bwk

#endif  // BWK_CONVERT_FAST_TEXT_H
