// The server's plain output of the commonest values read in one pass each,
// without allocating and without raising: the getters' fast path. Each
// returns false for any text it does not take (another form, a value out of
// range, a malformed text), and the caller then uses the general conversion,
// which reads every form it accepts and raises or reports the failures.
#ifndef BWK_CONVERT_FAST_TEXT_H
#define BWK_CONVERT_FAST_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dbxpress.h"

namespace bwk {

// An optional "-" and 1 to 10 decimal digits whose value fits 32 bits, read
// up to the text's NUL: the client library ends every value text with one,
// so the getter need not ask for the length. Inline: the getter's whole
// work for most integers.
inline bool TryTextToInt32(const char* text, std::int32_t& value) {
  const char* p = text;
  const bool negative = *p == '-';
  p += negative;
  const char* const first = p;
  // Wraps for more than nineteen digits, but only ten are taken.
  std::uint64_t sum = 0;
  for (unsigned d; (d = static_cast<unsigned char>(*p - '0')) <= 9; ++p) sum = sum * 10 + d;
  const auto digits = static_cast<std::size_t>(p - first);
  if (*p != '\0' || digits == 0 || digits > 10) return false;
  const std::int64_t signedSum =
      negative ? -static_cast<std::int64_t>(sum) : static_cast<std::int64_t>(sum);
  if (signedSum < INT32_MIN || signedSum > INT32_MAX) return false;
  value = static_cast<std::int32_t>(signedSum);
  return true;
}

// An optional "-", integer digits and, after a ".", fraction digits: at most
// 64 digits once the integer's leading zeros are dropped. The record is as
// TextToBcd makes it. `value` is written only when the text is taken, so
// it may be the host's buffer.
bool TryTextToBcd(std::string_view text, TBcd& value);

// "YYYY-MM-DD HH:MM:SS" with an optional fraction of 1 to 6 digits, a valid
// date of years 1 to 9999 and a time before 24:00:00; Fractions holds the
// milliseconds. A time zone offset after it ("+HH", "-HH:MM", "+HH:MM:SS",
// as the server writes a timestamp with time zone) is dropped unapplied,
// as the general reader drops it. Anything else (an era mark, a longer
// year, 24:00:00, infinity) is left to the general reader. `value` is written
// only when the text is taken.
bool TryTextToTimeStamp(std::string_view text, TSQLTimeStamp& value);

// "YYYY-MM-DD", a valid date of years 1 to 9999, as its day number (see
// DateToDayNumber). An era mark, a longer year, a time after the date or
// infinity is left to the general reader.
bool TryTextToDayNumber(std::string_view text, std::int32_t& dayNumber);

// "HH:MM:SS" with an optional fraction of 1 to 6 digits and an hour below
// 24, as milliseconds since midnight (the fraction cut to whole
// milliseconds). A time zone, 24:00:00 or any other form is left to the
// general reader.
bool TryTextToTimeOfDay(std::string_view text, std::int32_t& milliseconds);

// Exactly "t" or "f", read up to the text's NUL as the client library ends
// every value text: the server's only spellings of a boolean value. Any
// other text is left to the general reader, which reports it.
inline bool TryTextToBoolean(const char* text, bool& value) {
  const char c = text[0];
  if ((c != 't' && c != 'f') || text[1] != '\0') return false;
  value = c == 't';
  return true;
}

}  // namespace bwk

#endif  // BWK_CONVERT_FAST_TEXT_H
