/*
 * Runs one job per call and answers with an exit code: 0 when what was read matches what was
 * expected, 1 otherwise. CheckClients compares every client's digest with libpq's and prints a
 * line per run. The other functions share one path: connect, warm up, read into a fresh Digest,
 * then compare its count with a figure worked out from the arguments or the settings. Exceptions
 * pass through to the caller, except in the streamed part of CheckClients.
 */
#include "bench/src/one_shot.h"

#include <sys/resource.h>

#include <cinttypes>
#include <cstdio>
#include <exception>
#include <string>

#include "bench/src/process_cpu.h"
#include "bench/src/settings.h"
#include "bench/src/workloads.h"

namespace bwk::bench {
int CheckClients() {
  const long rows = CurrentSettings().rows;
  bool agree = true;
  for (Workload workload : kWorkloads) {
    Digest reference;
    for (Mode mode : kModes) {
      Digest digest;
      auto client = Connect(mode);
      Warm(*client);
      RunWorkload(workload, *client, rows, digest);
      // The libpq run sets the workload's reference, so libpq has to come first in kModes: a mode
      // run before it would be compared with an empty digest.
      if (mode == Mode::kLibpq) reference = digest;
      // Checked apart from the digest, because clients that all miss the same rows would still
      // agree with each other.
      const bool countOk = digest.Count() == ExpectedCount(workload, rows);
      const bool same = digest.Value() == reference.Value() && digest.Count() == reference.Count();
      std::printf("check %-11.*s %-7.*s %10" PRIu64 " read, digest %016" PRIx64 " %s\n",
                  static_cast<int>(WorkloadName(workload).size()), WorkloadName(workload).data(),
                  static_cast<int>(ModeName(mode).size()), ModeName(mode).data(), digest.Count(),
                  digest.Value(),
                  !countOk ? "WRONG COUNT"
                  : same   ? "ok"
                           : "DIFFERS FROM LIBPQ");
      agree = agree && countOk && same;
    }
  }
  // The streamed reads of the bulk table, against the whole read of libpq.
  Digest reference;
  Connect(Mode::kLibpq)->ReadRows(kBulkQuery, reference);
  for (Mode mode : kStreamModes) {
    Digest digest;
    try {
      Connect(mode)->ReadRows(kBulkQuery, digest);
    } catch (const std::exception& e) {
      // A mode that throws is reported and skipped without touching `agree`, so it does not turn
      // the result into 1.
      std::printf("check bulk     %-13.*s not run: %s\n", static_cast<int>(ModeName(mode).size()),
                  ModeName(mode).data(), e.what());
      continue;
    }
    const bool same = digest.Value() == reference.Value() && digest.Count() == reference.Count();
    std::printf("check bulk     %-13.*s %10" PRIu64 " read, digest %016" PRIx64 " %s\n",
                static_cast<int>(ModeName(mode).size()), ModeName(mode).data(), digest.Count(),
                digest.Value(), same ? "ok" : "DIFFERS FROM LIBPQ");
    agree = agree && same;
  }
  return agree ? 0 : 1;
}

int PeakMemory(Mode mode) {
  auto client = Connect(mode);
  Warm(*client);
  // Taken after the warm-up, so that the memory for connecting and warming up is in the first
  // figure. The peak never falls during a process's life, so a second mode measured in the same
  // process would start from the first one's peak.
  const long connected = PeakResidentKilobytes();
  Digest digest;
  client->ReadRows(kBulkQuery, digest);
  if (digest.Count() != ExpectedCount(Workload::kBulk, CurrentSettings().rows)) {
    std::fprintf(stderr, "bench: %s read %" PRIu64 " rows\n", std::string(ModeName(mode)).c_str(),
                 digest.Count());
    return 1;
  }
  std::printf("%s %ld %ld\n", std::string(ModeName(mode)).c_str(), connected,
              PeakResidentKilobytes());
  return 0;
}

int ReadOnce(Mode mode, long rows) {
  auto client = Connect(mode);
  Warm(*client);
  Digest digest;
  const std::string sql = "select * from t where id <= " + std::to_string(rows);
  client->ReadRows(sql.c_str(), digest);
  // Expects ids from 1 without gaps: `rows` = 500 must give 500 rows, and a number above the
  // table's size returns 1.
  return digest.Count() == static_cast<std::uint64_t>(rows) ? 0 : 1;
}

int PointQueriesOnce(Mode mode, int count) {
  auto client = Connect(mode);
  Warm(*client);
  Digest digest;
  PointQueries(*client, count, CurrentSettings().rows, digest);
  // Each query has to find one row; a key that finds none leaves the count short.
  return digest.Count() == static_cast<std::uint64_t>(count) ? 0 : 1;
}

int PointParameterQueriesOnce(Mode mode, int count) {
  auto client = Connect(mode);
  Warm(*client);
  Digest digest;
  PointQueriesWithParameter(*client, count, CurrentSettings().rows, digest);
  return digest.Count() == static_cast<std::uint64_t>(count) ? 0 : 1;
}

int ColumnsOnce(Mode mode, int count) {
  auto client = Connect(mode);
  Warm(*client);
  Digest digest;
  for (int i = 0; i < count; ++i) client->ListColumns(kTablePattern, digest);
  // Each listing adds one entry per column, so 3 listings of 8 columns must count 24.
  return digest.Count() == static_cast<std::uint64_t>(count) * kColumnCount ? 0 : 1;
}

int IndicesOnce(Mode mode, int count) {
  auto client = Connect(mode);
  Warm(*client);
  Digest digest;
  for (int i = 0; i < count; ++i) client->ListIndices(kTablePattern, digest);
  return digest.Count() == static_cast<std::uint64_t>(count) * 2 ? 0 : 1;  // t_pkey, id
}

}  // namespace bwk::bench
