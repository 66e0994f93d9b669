// The mixed table `m` of bench/schema.sql: a column of each logical type the
// getters deliver, read by libpq with the hand conversions of
// hand_values.h and by the driver with the getter of each column's logical
// type, into the same C types. Its whole read (the first eight columns) and
// each column alone are what bench/getters.sh counts instructions of.
#ifndef BWK_BENCH_MIXED_H
#define BWK_BENCH_MIXED_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bench/src/client.h"
#include "bench/src/typed_values.h"

namespace bwk::bench {

struct MixedColumn {
  const char* name;
  Kind kind;
};

// The columns of `m` in table order; the first kWholeReadColumns make the
// whole read (int4, int8, numeric(12,2), text with nulls, timestamp, bool,
// float8, date).
inline constexpr MixedColumn kMixedColumns[] = {
    {"id", Kind::kInt32},     {"big", Kind::kDecimal},       {"price", Kind::kDecimal},
    {"note", Kind::kText},    {"created", Kind::kTimeStamp}, {"flag", Kind::kBoolean},
    {"score", Kind::kDouble}, {"day", Kind::kDate},          {"small", Kind::kInt16},
    {"ratio", Kind::kDouble}, {"at", Kind::kTime},           {"stamp", Kind::kTimeStamp},
    {"label", Kind::kText},   {"bytes", Kind::kBytes},
};
inline constexpr std::size_t kWholeReadColumns = 8;

// Reads the rows with id <= `rows` (every row when `rows` is 0) of the
// whole read (`what` "row"), of every column ("all") or of the one column
// named `what`, with the
// client of `mode` ("libpq" or "driver"); returns the digest of what was
// read. Throws std::runtime_error for an unknown column or mode.
std::uint64_t ReadMixed(Mode mode, std::string_view what, long rows, std::uint64_t& count);

// For the instruction counts: connects, reads once and returns 0 when every
// row was read.
int MixedOnce(Mode mode, std::string_view what, long rows);

// libpq and the driver read the whole read, all columns and every column
// alone of the whole table: same count, same digest. Prints one line each; returns 0
// when all agree.
int CheckMixed();

// Registers "mixed/libpq" and "mixed/driver": the whole read of every
// column of `m`, timed with its client CPU (each repetition connects, which
// costs little beside the read).
void RegisterMixedBenchmarks();

// Reads every column of `m` once and prints "mixed-MODE BEFORE_KB PEAK_KB":
// the process's peak resident size before connecting and after the read.
int MixedPeakMemory(Mode mode);

}  // namespace bwk::bench

#endif  // BWK_BENCH_MIXED_H
