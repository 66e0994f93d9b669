/*
 * Runs each benchmark workload through a Client and states how many rows or names a run should
 * yield. RunWorkload picks the calls and hands each one the caller's Digest, while ExpectedCount
 * works out the total from the same constants, so a change to one side needs a matching change in
 * the other. Warm sends the small queries and listings once and belongs before the timed runs.
 */
#include "bench/src/workloads.h"

#include <cstdio>

namespace bwk::bench {
namespace {

// Tables matching kTablePattern, and the columns of the bench table.
constexpr std::uint64_t kTablesPerCall = 1;
constexpr std::uint64_t kColumnsPerCall = kColumnCount;
// The bench table's one index, its primary key on one column: a row of two
// names.
constexpr std::uint64_t kIndexNamesPerCall = 2;

// A stride prime to any table size used keeps consecutive keys apart.
constexpr long kKeyStride = 7919;

}  // namespace

std::string_view WorkloadName(Workload workload) {
  switch (workload) {
    case Workload::kBulk:
      return "bulk";
    case Workload::kPoint:
      return "point";
    case Workload::kPointParameter:
      return "point-param";
    case Workload::kTables:
      return "tables";
    case Workload::kColumns:
      return "columns";
    case Workload::kIndices:
      return "indices";
  }
  return "?";
}

// The point workloads count one row a query, which holds only when the table has exactly one row
// for each key used. The listings multiply calls by names: indices give 1000 * 2 = 2000.
std::uint64_t ExpectedCount(Workload workload, long tableRows) {
  switch (workload) {
    case Workload::kBulk:
      return static_cast<std::uint64_t>(tableRows);
    case Workload::kPoint:
    case Workload::kPointParameter:
      return kPointQueries;
    case Workload::kTables:
      return kCatalogueCalls * kTablesPerCall;
    case Workload::kColumns:
      return kCatalogueCalls * kColumnsPerCall;
    case Workload::kIndices:
      return kCatalogueCalls * kIndexNamesPerCall;
  }
  return 0;
}

void PointQueries(Client& client, int count, long tableRows, Digest& digest) {
  char sql[64];
  for (int i = 0; i < count; ++i) {
    // With 10000 rows the keys run 1, 7920, 5839 and so on; the + 1 moves the remainder into the
    // ids 1 to tableRows. tableRows must not be zero, and keys repeat once count exceeds it.
    const long key = (i * kKeyStride) % tableRows + 1;
    std::snprintf(sql, sizeof sql, "select * from t where id = %ld", key);
    client.ReadRows(sql, digest);
  }
}

void PointQueriesWithParameter(Client& client, int count, long tableRows, Digest& digest) {
  for (int i = 0; i < count; ++i) {
    // Must stay the same formula as in PointQueries, so that both workloads read the same rows;
    // the key has to fit in 32 bits.
    client.ReadRowByKey(static_cast<std::int32_t>((i * kKeyStride) % tableRows + 1), digest);
  }
}

void RunWorkload(Workload workload, Client& client, long tableRows, Digest& digest) {
  switch (workload) {
    case Workload::kBulk:
      client.ReadRows(kBulkQuery, digest);
      break;
    case Workload::kPoint:
      PointQueries(client, kPointQueries, tableRows, digest);
      break;
    case Workload::kPointParameter:
      PointQueriesWithParameter(client, kPointQueries, tableRows, digest);
      break;
    case Workload::kTables:
      for (int i = 0; i < kCatalogueCalls; ++i) client.ListTables(kTablePattern, digest);
      break;
    case Workload::kColumns:
      for (int i = 0; i < kCatalogueCalls; ++i) client.ListColumns(kTablePattern, digest);
      break;
    case Workload::kIndices:
      for (int i = 0; i < kCatalogueCalls; ++i) client.ListIndices(kTablePattern, digest);
      break;
  }
}

void Warm(Client& client) {
  // A digest of its own keeps these reads out of the caller's results.
  Digest ignored;
  client.ReadRows("select * from t where id = 1", ignored);
  client.ReadRowByKey(1, ignored);
  client.ListTables(kTablePattern, ignored);
  client.ListColumns(kTablePattern, ignored);
  client.ListIndices(kTablePattern, ignored);
}

}  // namespace bwk::bench
