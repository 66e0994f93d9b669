// The bench program. Without a command it runs the Google Benchmark suite
// (its --benchmark_* flags apply); bench/run drives everything.
//
//   bwk_bench [--benchmark_...]      time every workload with every client
//   bwk_bench check                  cross-check the three clients' values
//   bwk_bench peak-memory MODE       peak resident size of one bulk read
//   bwk_bench read-once MODE ROWS    one read of ROWS rows (for callgrind)
//   bwk_bench point-queries MODE N   N point queries (for callgrind)
//   bwk_bench point-param-queries MODE N   the same, the key as a parameter
//   bwk_bench columns MODE N         N getColumns of the bench table (for callgrind)
//   bwk_bench indices MODE N         N getIndices of the bench table (for callgrind)
//   bwk_bench mixed-check            cross-check libpq and the driver on table m
//   bwk_bench mixed-once MODE WHAT ROWS  one read of m's whole read ("row") or
//                                    of one column (for callgrind)
//   bwk_bench mixed-peak MODE        peak resident size of a read of all of m
//   bwk_bench public-check           cross-check libpq and the driver on the
//                                    public workloads
//   bwk_bench public-once MODE NAME N  N runs of a public workload (for callgrind)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "bench/src/benchmarks.h"
#include "bench/src/mixed.h"
#include "bench/src/one_shot.h"
#include "bench/src/public_workloads.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: bwk_bench [--benchmark_...] | check | peak-memory MODE | "
      "read-once MODE ROWS | point-queries MODE N | point-param-queries MODE N | columns "
      "MODE N | indices MODE N | mixed-check | "
      "mixed-once MODE WHAT ROWS | mixed-peak MODE | public-check | public-once MODE NAME N\n");
  return 2;
}

int RunCommand(int argc, char** argv) {
  using namespace bwk::bench;
  const std::string_view command = argv[1];
  if (command == "check" && argc == 2) return CheckClients();
  if (command == "peak-memory" && argc == 3) return PeakMemory(ModeNamed(argv[2]));
  if (command == "read-once" && argc == 4) return ReadOnce(ModeNamed(argv[2]), std::stol(argv[3]));
  if (command == "point-queries" && argc == 4) {
    return PointQueriesOnce(ModeNamed(argv[2]), std::stoi(argv[3]));
  }
  if (command == "point-param-queries" && argc == 4) {
    return PointParameterQueriesOnce(ModeNamed(argv[2]), std::stoi(argv[3]));
  }
  if (command == "columns" && argc == 4) return ColumnsOnce(ModeNamed(argv[2]), std::stoi(argv[3]));
  if (command == "indices" && argc == 4) return IndicesOnce(ModeNamed(argv[2]), std::stoi(argv[3]));
  if (command == "mixed-check" && argc == 2) return CheckMixed();
  if (command == "mixed-once" && argc == 5) {
    return MixedOnce(ModeNamed(argv[2]), argv[3], std::stol(argv[4]));
  }
  if (command == "public-check" && argc == 2) return CheckPublic();
  if (command == "mixed-peak" && argc == 3) return MixedPeakMemory(ModeNamed(argv[2]));
  if (command == "public-once" && argc == 5) {
    return PublicOnce(ModeNamed(argv[2]), argv[3], std::stoi(argv[4]));
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '-') {
    try {
      return RunCommand(argc, argv);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench: %s\n", e.what());
      return 1;
    }
  }
  bwk::bench::RegisterBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
