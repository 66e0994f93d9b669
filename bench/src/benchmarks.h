// The Google Benchmark runs: every workload with every client, named
// "WORKLOAD/MODE" (bulk/libpq, point/driver, ...).
#ifndef BWK_BENCH_BENCHMARKS_H
#define BWK_BENCH_BENCHMARKS_H

namespace bwk::bench {

void RegisterBenchmarks();

}  // namespace bwk::bench

#endif  // BWK_BENCH_BENCHMARKS_H
