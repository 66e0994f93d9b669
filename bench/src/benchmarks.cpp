#include "bench/src/benchmarks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "bench/src/client.h"
#include "bench/src/process_cpu.h"
#include "bench/src/settings.h"
#include "bench/src/workloads.h"

namespace bwk::bench {
namespace {

// One repetition: a fresh connection, warmed untimed, then one timed run of
// the workload. A run that reads a wrong number of rows or names is an
// error, not a figure. The CPU time of the connection's server backend
// during the run goes into the counter server_cpu_ms.
void TimeWorkload(benchmark::State& state, Mode mode, Workload workload) {
  try {
    const long rows = CurrentSettings().rows;
    auto client = Connect(mode);
    Warm(*client);
    const int backend = client->BackendPid();
    const std::int64_t serverBefore = ProcessCpuNanoseconds(backend);
    for (auto _ : state) {
      Digest digest;
      RunWorkload(workload, *client, rows, digest);
      benchmark::DoNotOptimize(digest);
      if (digest.Count() != ExpectedCount(workload, rows)) {
        state.SkipWithError(("read " + std::to_string(digest.Count()) + ", expected " +
                             std::to_string(ExpectedCount(workload, rows)))
                                .c_str());
        break;
      }
    }
    const std::int64_t serverAfter = ProcessCpuNanoseconds(backend);
    if (serverBefore >= 0 && serverAfter >= serverBefore) {
      state.counters["server_cpu_ms"] = static_cast<double>(serverAfter - serverBefore) / 1e6;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(ExpectedCount(workload, rows)) *
                            state.iterations());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// The fastest repetition: on a busy machine, other jobs only ever add time.
double Fastest(const std::vector<double>& runs) {
  return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

}  // namespace

void RegisterBenchmarks() {
  for (Workload workload : kWorkloads) {
    for (Mode mode : kModes) {
      const std::string name =
          std::string(WorkloadName(workload)) + "/" + std::string(ModeName(mode));
      benchmark::RegisterBenchmark(name.c_str(), TimeWorkload, mode, workload)
          ->Iterations(1)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond)
          ->ComputeStatistics("min", Fastest);
    }
  }
}

}  // namespace bwk::bench
