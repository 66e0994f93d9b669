// The things the benchmarks time, the same for every client: one bulk
// read of the whole table, point queries by key, and catalogue listings.
#ifndef BWK_BENCH_WORKLOADS_H
#define BWK_BENCH_WORKLOADS_H

#include <cstdint>
#include <string_view>

#include "bench/src/client.h"
#include "bench/src/row.h"

namespace bwk::bench {

inline constexpr const char* kBulkQuery = "select * from t";
// The point query with its key as a parameter: the marker as the driver and
// ODBC take it, and as libpq's PQexecParams takes it.
inline constexpr const char* kKeyQuery = "select * from t where id = ?";
inline constexpr const char* kKeyQueryNumbered = "select * from t where id = $1";
inline constexpr const char* kTablePattern = "t";
inline constexpr int kPointQueries = 10000;
inline constexpr int kCatalogueCalls = 1000;

enum class Workload { kBulk, kPoint, kPointParameter, kTables, kColumns, kIndices };
inline constexpr Workload kWorkloads[] = {Workload::kBulk,           Workload::kPoint,
                                          Workload::kPointParameter, Workload::kTables,
                                          Workload::kColumns,        Workload::kIndices};

// "bulk", "point", "point-param", "tables", "columns" or "indices".
std::string_view WorkloadName(Workload workload);

// What one run of the workload reads (rows of the table, or names from the
// catalogue), given the rows the table holds.
std::uint64_t ExpectedCount(Workload workload, long tableRows);

// One run: the bulk read, kPointQueries point queries over keys spread over
// the table (the key in the text, or as a parameter), or kCatalogueCalls
// listings.
void RunWorkload(Workload workload, Client& client, long tableRows, Digest& digest);

// `count` point queries `select * from t where id = k` on keys spread over
// the table's rows 1 to `tableRows`.
void PointQueries(Client& client, int count, long tableRows, Digest& digest);
// The same keys through kKeyQuery, each sent as a parameter.
void PointQueriesWithParameter(Client& client, int count, long tableRows, Digest& digest);

// What the timed runs must not pay for: the first query and the first
// catalogue requests of a connection, which fill its caches.
void Warm(Client& client);

}  // namespace bwk::bench

#endif  // BWK_BENCH_WORKLOADS_H
