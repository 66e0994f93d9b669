// Workloads shaped like those of the public PostgreSQL driver benchmarks,
// so that the figures here compare with published ones: rows of pg_type,
// generate_series(1, 1000), 100 rows of a 1 kB bytea, and select 1+1. Each
// runs a number of times on one connection, read by libpq (PQexec and the
// hand conversions) and by the driver (one command, executeImmediate, the
// getter of each column's logical type), into the same C types.
#ifndef BWK_BENCH_PUBLIC_WORKLOADS_H
#define BWK_BENCH_PUBLIC_WORKLOADS_H

#include <string_view>

#include "bench/src/client.h"

namespace bwk::bench {

// Registers "public-NAME/libpq" and "public-NAME/driver" for each: NAME is
// pg-type, series, bytea-1k or one-plus-one.
void RegisterPublicBenchmarks();

// Runs each workload once with libpq and once with the driver and compares
// what they read: same count, same digest. Prints one line each; returns 0
// when all agree.
int CheckPublic();

// For the instruction counts: connects, warms up and runs the workload
// NAME `runs` times; returns 0 when every run read what the first did.
int PublicOnce(Mode mode, std::string_view name, int runs);

}  // namespace bwk::bench

#endif  // BWK_BENCH_PUBLIC_WORKLOADS_H
