// The Google Benchmark runs: every workload with every client, named
// "WORKLOAD/MODE" (bulk/libpq, point/driver, ...), and the public
// workloads (public_workloads.h).
#ifndef BWK_BENCH_BENCHMARKS_H
#define BWK_BENCH_BENCHMARKS_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace bwk::bench {

void RegisterBenchmarks();

// Times `run` once per repetition (Google Benchmark's state), on a
// connection served by the server process `backend`, and records the CPU
// time of that process (server_cpu_ms) and of the client's
// (client_user_ms, client_system_ms). A run that reads other than
// `expected` rows or names is an error, not a figure.
void MeasureRuns(benchmark::State& state, int backend, const std::function<std::uint64_t()>& run,
                 std::uint64_t expected);

// The fastest repetition: on a busy machine, other jobs only ever add time.
double Fastest(const std::vector<double>& runs);

}  // namespace bwk::bench

#endif  // BWK_BENCH_BENCHMARKS_H
