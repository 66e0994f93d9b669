/*
 * Runs each workload through a database client and reports wall time beside the CPU time of both
 * processes. RegisterBenchmarks pairs workloads with modes, and every pair becomes a TimeWorkload
 * benchmark, which connects, warms the connection and passes a closure to MeasureRuns. CPU
 * readings bracket the timed loop, so connecting and warming stay out of the counters. The count
 * the closure returns must equal the expected one, or the benchmark is marked as failed.
 */
#include "bench/src/benchmarks.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "bench/src/client.h"
#include "bench/src/mixed.h"
#include "bench/src/process_cpu.h"
#include "bench/src/public_workloads.h"
#include "bench/src/settings.h"
#include "bench/src/workloads.h"

namespace bwk::bench {
namespace {

// The process's user and system CPU time so far, in milliseconds.
void ProcessTimes(double& userMs, double& systemMs) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Seconds and microseconds both become milliseconds: 2 s and 500000 us give 2000 + 500 = 2500.
  userMs = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
  systemMs = usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

}  // namespace

void MeasureRuns(benchmark::State& state, int backend, const std::function<std::uint64_t()>& run,
                 std::uint64_t expected) {
  const std::int64_t serverBefore = ProcessCpuNanoseconds(backend);
  double userBefore = 0, systemBefore = 0;
  ProcessTimes(userBefore, systemBefore);
  for (auto _ : state) {
    const std::uint64_t read = run();
    if (read != expected) {
      // SkipWithError only marks the state as failed; a range-based loop goes on until the
      // explicit break.
      state.SkipWithError(
          ("read " + std::to_string(read) + ", expected " + std::to_string(expected)).c_str());
      break;
    }
  }
  const std::int64_t serverAfter = ProcessCpuNanoseconds(backend);
  double userAfter = 0, systemAfter = 0;
  ProcessTimes(userAfter, systemAfter);
  state.counters["client_user_ms"] = userAfter - userBefore;
  state.counters["client_system_ms"] = systemAfter - systemBefore;
  // A negative first reading, or a second one below the first, leaves the counter out instead of
  // reporting a false figure. Otherwise 5000000 ns become 5 ms.
  if (serverBefore >= 0 && serverAfter >= serverBefore) {
    state.counters["server_cpu_ms"] = static_cast<double>(serverAfter - serverBefore) / 1e6;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(expected) * state.iterations());
}

// An empty vector gives 0, since min_element would return end(), which must not be dereferenced.
double Fastest(const std::vector<double>& runs) {
  return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

namespace {

// One repetition: a fresh connection, warmed untimed, then one timed run of
// the workload.
void TimeWorkload(benchmark::State& state, Mode mode, Workload workload) {
  // An exception from connecting, warming or reading becomes this benchmark's error, so the
  // remaining ones can still run.
  try {
    const long rows = CurrentSettings().rows;
    auto client = Connect(mode);
    Warm(*client);
    MeasureRuns(
        state, client->BackendPid(),
        [&] {
          Digest digest;
          RunWorkload(workload, *client, rows, digest);
          benchmark::DoNotOptimize(digest);
          return digest.Count();
        },
        ExpectedCount(workload, rows));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void Register(Workload workload, Mode mode) {
  const std::string name = std::string(WorkloadName(workload)) + "/" + std::string(ModeName(mode));
  // Wall time is the reported figure because the server's work, done in another process, is
  // missing from the client's CPU time. Mode and workload reach TimeWorkload in the order given
  // here.
  benchmark::RegisterBenchmark(name.c_str(), TimeWorkload, mode, workload)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", Fastest);
}

}  // namespace

void RegisterBenchmarks() {
  for (Workload workload : kWorkloads) {
    for (Mode mode : kModes) Register(workload, mode);
  }
  // These modes are not in kModes, so the loop above has not registered them.
  for (Mode mode : kStreamModes) Register(Workload::kBulk, mode);
  Register(Workload::kPointParameter, kPreparedMode);
  RegisterMixedBenchmarks();
  RegisterPublicBenchmarks();
}

}  // namespace bwk::bench
