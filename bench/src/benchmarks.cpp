#include "bench/src/benchmarks.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <string>

#include "bench/src/client.h"
#include "bench/src/settings.h"
#include "bench/src/workloads.h"

namespace bwk::bench {
namespace {

// One repetition: a fresh connection, warmed untimed, then one timed run of
// the workload. A run that reads a wrong number of rows or names is an
// error, not a figure.
void TimeWorkload(benchmark::State& state, Mode mode, Workload workload) {
  try {
    const long rows = CurrentSettings().rows;
    auto client = Connect(mode);
    Warm(*client);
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
    state.SetItemsProcessed(static_cast<std::int64_t>(ExpectedCount(workload, rows)) *
                            state.iterations());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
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
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace bwk::bench
