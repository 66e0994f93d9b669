// The cheapest correct conversions from the server's value texts into the
// benchmark's C types, as a program that uses libpq directly would write
// them. Each throws std::runtime_error for a text it does not accept.
#ifndef BWK_BENCH_TEXT_VALUES_H
#define BWK_BENCH_TEXT_VALUES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dbxpress.h"

namespace bwk::bench {

std::int32_t ParseInt32(std::string_view text);
std::int64_t ParseInt64(std::string_view text);
// Shortest round-trip texts, NaN and Infinity included.
double ParseDouble(std::string_view text);
// "YYYY-MM-DD HH:MM:SS" with up to six fraction digits, read as whole
// milliseconds (the rest is cut off), as the server prints a timestamp in
// the ISO date style.
TSQLTimeStamp ParseTimeStamp(std::string_view text);
// Copies the text and a NUL into a buffer of `capacity` bytes; throws when it
// does not fit.
void CopyText(char* out, std::size_t capacity, std::string_view text);

}  // namespace bwk::bench

#endif  // BWK_BENCH_TEXT_VALUES_H
