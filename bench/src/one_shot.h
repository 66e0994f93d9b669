// Runs of the bench program outside Google Benchmark, each in a process of
// its own: the cross-check of the three clients, the peak memory of a bulk
// read, and one read for instruction counting.
#ifndef BWK_BENCH_ONE_SHOT_H
#define BWK_BENCH_ONE_SHOT_H

#include "bench/src/client.h"

namespace bwk::bench {

// Runs every workload once with every client and compares what they read
// with what libpq read: same count, same digest. Prints one line per run;
// returns 0 when all agree, 1 otherwise.
int CheckClients();

// Connects, warms up, reads the whole table once and prints
// "MODE CONNECTED_KB PEAK_KB": the process's peak resident size before and
// after the read.
int PeakMemory(Mode mode);

// Connects, warms up and reads the rows with id <= `rows` once.
int ReadOnce(Mode mode, long rows);

// Connects, warms up and runs `count` point queries.
int PointQueriesOnce(Mode mode, int count);
// The same with the key as a parameter (the driver: one text, re-run).
int PointParameterQueriesOnce(Mode mode, int count);

// Connects, warms up and lists the bench table's columns `count` times.
int ColumnsOnce(Mode mode, int count);
// Connects, warms up and lists the bench table's index keys `count` times.
int IndicesOnce(Mode mode, int count);

}  // namespace bwk::bench

#endif  // BWK_BENCH_ONE_SHOT_H
