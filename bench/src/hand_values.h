// The cheapest correct conversions of the server's value texts that the
// per-getter table compares each getter with, one function each, kept out
// of line so that an instruction count finds each alone. They extend
// text_values.h to every type of the mixed table; each throws
// std::runtime_error for a text it does not accept.
#ifndef BWK_BENCH_HAND_VALUES_H
#define BWK_BENCH_HAND_VALUES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dbxpress.h"

namespace bwk::bench::hand {

[[gnu::noinline]] std::int16_t Int16(std::string_view text);
[[gnu::noinline]] std::int32_t Int32(std::string_view text);
// A numeric or a bigint as a TBcd.
[[gnu::noinline]] TBcd Decimal(std::string_view text);
[[gnu::noinline]] double Double(std::string_view text);
// "t" or "f" as 1 or 0.
[[gnu::noinline]] std::uint8_t Boolean(std::string_view text);
// A timestamp, or a timestamptz whose offset is dropped as the driver drops
// it, to the millisecond.
[[gnu::noinline]] TSQLTimeStamp TimeStamp(std::string_view text);
// "YYYY-MM-DD" as the number of the day, 0001-01-01 being day 1.
[[gnu::noinline]] std::int32_t DayNumber(std::string_view text);
// "HH:MM:SS" with up to six fraction digits as milliseconds since midnight.
[[gnu::noinline]] std::int32_t TimeOfDay(std::string_view text);
// The text and a NUL into `out` of `capacity` bytes.
[[gnu::noinline]] void Text(char* out, std::size_t capacity, std::string_view text);
// A bytea's hex form ("\x00ff") into `out` of `capacity` bytes; the count.
[[gnu::noinline]] std::size_t Bytes(std::uint8_t* out, std::size_t capacity, std::string_view text);

}  // namespace bwk::bench::hand

#endif  // BWK_BENCH_HAND_VALUES_H
