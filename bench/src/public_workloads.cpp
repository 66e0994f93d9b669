/*
 * Runs a fixed set of queries through libpq and through the driver, to time them or to compare
 * what they read. Open picks the Session for a mode, and RunQueries calls its Run repeatedly on
 * that one connection. Run brings each value into a reused TypedValue, chains the values' hashes
 * into a row hash and adds that to a Tally, so the tallies of both sessions can be compared.
 * TimePublic does this under Google Benchmark, while CheckPublic and PublicOnce do it directly and
 * return an exit code.
 */
#include "bench/src/public_workloads.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cinttypes>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/src/benchmarks.h"
#include "bench/src/driver_connection.h"
#include "bench/src/settings.h"
#include "bench/src/typed_values.h"
#include "hostkit/error_text.h"
#include "hostkit/held.h"

namespace bwk::bench {
namespace {

using hostkit::Held;

// `kinds` has to match the select list in number and order: both sessions take their column count
// from it and choose each conversion or getter by it.
struct PublicWorkload {
  const char* name;
  const char* sql;
  std::vector<Kind> kinds;  // of the columns, in order
  int queries;              // a timed run's
};

// The published benchmarks' queries, with their parameters written into
// the text. bytes_1k is a table of bench/schema.sql.
const std::vector<PublicWorkload>& Workloads() {
  // Static because the registered benchmarks keep pointers to these elements until they run; the
  // vector must not change after registration.
  static const std::vector<PublicWorkload> workloads = {
      {"pg-type",
       "select typname, typnamespace, typowner, typlen, typbyval, typcategory, typispreferred, "
       "typisdefined, typdelim, typrelid, typelem, typarray from pg_catalog.pg_type where "
       "typtypmod = -1 and typisdefined",
       {Kind::kText, Kind::kInt32, Kind::kInt32, Kind::kInt16, Kind::kBoolean, Kind::kText,
        Kind::kBoolean, Kind::kBoolean, Kind::kText, Kind::kInt32, Kind::kInt32, Kind::kInt32},
       100},
      {"series", "select i from pg_catalog.generate_series(1, 1000) as i", {Kind::kInt32}, 1000},
      {"bytea-1k", "select b from bytes_1k", {Kind::kBytes}, 1000},
      {"one-plus-one", "select 1 + 1", {Kind::kInt32}, 10000},
  };
  return workloads;
}

const PublicWorkload& WorkloadNamed(std::string_view name) {
  for (const PublicWorkload& w : Workloads()) {
    if (name == w.name) return w;
  }
  throw std::runtime_error("no public workload '" + std::string(name) + "'");
}

// One connection that runs a workload's query and reads every value.
class Session {
 public:
  virtual ~Session() = default;
  // Runs the query once; each row's hash goes into `tally`.
  virtual void Run(const PublicWorkload& w, Tally& tally) = 0;
  virtual int BackendPid() = 0;
};

class LibpqSession final : public Session {
 public:
  LibpqSession() : conn_(PQconnectdb(CurrentSettings().LibpqConnInfo().c_str()), &PQfinish) {
    // PQconnectdb hands back a connection object for a failed attempt too, so the status decides.
    // Throwing here still runs PQfinish, since conn_ is already built, and the message is copied
    // into the exception before that.
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
      throw std::runtime_error(std::string("libpq: connect: ") + PQerrorMessage(conn_.get()));
    }
  }

  void Run(const PublicWorkload& w, Tally& tally) override {
    // Owned from the start, so that PQclear also runs when a bad status or a failed conversion
    // throws.
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn_.get(), w.sql), &PQclear);
    const PGresult* r = result.get();
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      throw std::runtime_error(std::string("libpq: ") + PQresultErrorMessage(r));
    }
    const int rows = PQntuples(r);
    const int columns = static_cast<int>(w.kinds.size());
    for (int i = 0; i < rows; ++i) {
      std::uint64_t h = 0;
      for (int c = 0; c < columns; ++c) {
        // A null leaves the previous value in the other fields of value_. That does no harm,
        // because HashOf looks at `null` first.
        value_.null = PQgetisnull(r, i, c);
        if (!value_.null) {
          ConvertText(w.kinds[c],
                      {PQgetvalue(r, i, c), static_cast<std::size_t>(PQgetlength(r, i, c))},
                      value_);
        }
        // Chaining makes the column order count within a row, while Tally's sum ignores the order
        // of the rows.
        h = Mix(h, HashOf(w.kinds[c], value_));
      }
      tally.Add(h);
    }
  }

  int BackendPid() override { return PQbackendPID(conn_.get()); }

 private:
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
  TypedValue value_;
};

class DriverSession final : public Session {
 public:
  DriverSession() : opened_(ConnectToServer()) {
    CheckDriver(opened_.connection->getSQLCommand(command_.Out()), opened_.connection.get(),
                "getSQLCommand");
  }
  ~DriverSession() override { opened_.connection->disconnect(); }

  // As a host reads a query's rows: the columns' lengths first (a bytes
  // column's is the count its getter delivers), then each value.
  void Run(const PublicWorkload& w, Tally& tally) override {
    Held<ISQLCursor> cursor;
    CheckDriver(command_->executeImmediate(w.sql, cursor.Out()), command_.get(),
                "executeImmediate");
    ISQLCursor* c = cursor.get();
    const auto columns = static_cast<std::uint16_t>(w.kinds.size());
    lengths_.assign(columns, 0);
    // The driver numbers columns from 1, lengths_ and kinds from 0, hence the i - 1 here and the i
    // + 1 in the fetch loop.
    for (std::uint16_t i = 1; i <= columns; ++i) {
      CheckDriver(c->getColumnLength(i, &lengths_[i - 1]), c, "getColumnLength");
      const Kind kind = w.kinds[i - 1];
      // The getters are given no buffer size, so widths are checked before the first fetch. Text
      // needs a spare byte for its NUL: a length of 511 passes and 512 is refused, while bytes may
      // fill all 1024.
      if ((kind == Kind::kText && lengths_[i - 1] >= kTextCapacity) ||
          (kind == Kind::kBytes && lengths_[i - 1] > kBytesCapacity)) {
        throw std::runtime_error("driver: a column wider than its buffer");
      }
    }
    SQLResult rc;
    while ((rc = c->next()) == SQL_SUCCESS) {
      std::uint64_t h = 0;
      for (std::uint16_t i = 0; i < columns; ++i) {
        CheckDriver(GetTyped(c, static_cast<std::uint16_t>(i + 1), w.kinds[i], value_, lengths_[i]),
                    c, "a getter");
        h = Mix(h, HashOf(w.kinds[i], value_));
      }
      tally.Add(h);
    }
    // The loop ends on any code but success. DBXERR_EOF is the normal end of the rows; anything
    // else goes to CheckDriver as an error.
    if (rc != DBXERR_EOF) CheckDriver(rc, c, "next");
  }

  int BackendPid() override { return DriverBackendPid(command_.get()); }

 private:
  DriverConnection opened_;
  Held<ISQLCommand> command_;
  std::vector<std::uint32_t> lengths_;
  TypedValue value_;
};

std::unique_ptr<Session> Open(Mode mode) {
  if (mode == Mode::kLibpq) return std::make_unique<LibpqSession>();
  if (mode == Mode::kDriver) return std::make_unique<DriverSession>();
  // Other modes have no Session here. TimePublic turns this exception into a skipped benchmark;
  // CheckPublic and PublicOnce let it out.
  throw std::runtime_error("the public workloads are read by libpq and the driver only");
}

// The workload's queries, run `queries` times; the count read.
std::uint64_t RunQueries(Session& session, const PublicWorkload& w, int queries, Tally& tally) {
  for (int i = 0; i < queries; ++i) session.Run(w, tally);
  return tally.count;
}

// One repetition: a fresh connection and a warm-up run (twice, so that the
// driver's statement is kept prepared as it is in a host that runs it
// again), then the timed run of `queries` queries.
void TimePublic(benchmark::State& state, Mode mode, const PublicWorkload* w) {
  try {
    auto session = Open(mode);
    Tally warm;
    RunQueries(*session, *w, 2, warm);
    // The rows per query are measured, not fixed in the table, as pg_type's count depends on the
    // server. For series the two warm-up runs read 2000 rows, so 1000 per query, and the timed
    // 1000 queries should read 1,000,000.
    const std::uint64_t perQuery = warm.count / 2;
    MeasureRuns(
        state, session->BackendPid(),
        [&] {
          // A new tally for each call, so that the returned count covers this batch alone and can
          // be held against the expected total below.
          Tally tally;
          RunQueries(*session, *w, w->queries, tally);
          benchmark::DoNotOptimize(tally);
          return tally.count;
        },
        perQuery * static_cast<std::uint64_t>(w->queries));
  } catch (const std::exception& e) {
    // Marks just this benchmark as failed, so that the remaining ones still run.
    state.SkipWithError(e.what());
  }
}

}  // namespace

void RegisterPublicBenchmarks() {
  for (const PublicWorkload& w : Workloads()) {
    for (Mode mode : {Mode::kLibpq, Mode::kDriver}) {
      const std::string name = "public-" + std::string(w.name) + "/" + std::string(ModeName(mode));
      // One iteration is already a whole batch of w.queries queries, so the library must not
      // choose an iteration count of its own. Real time is used because much of the wait is for
      // the server, outside this process's CPU time.
      benchmark::RegisterBenchmark(name.c_str(), TimePublic, mode, &w)
          ->Iterations(1)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond)
          ->ComputeStatistics("min", Fastest);
    }
  }
}

int CheckPublic() {
  bool agree = true;
  for (const PublicWorkload& w : Workloads()) {
    Tally libpq, driver;
    // The temporary session lasts until the end of the statement, so libpq's connection is closed
    // before the driver's is opened.
    RunQueries(*Open(Mode::kLibpq), w, 1, libpq);
    RunQueries(*Open(Mode::kDriver), w, 1, driver);
    // Without the test for a count above zero, two empty reads would pass as equal.
    const bool same = libpq.sum == driver.sum && libpq.count == driver.count && libpq.count > 0;
    std::printf("check public %-12s %6" PRIu64 " rows, digest %016" PRIx64 " %s\n", w.name,
                driver.count, driver.sum, same ? "ok" : "DIFFERS FROM LIBPQ");
    agree = agree && same;
  }
  return agree ? 0 : 1;
}

int PublicOnce(Mode mode, std::string_view name, int runs) {
  const PublicWorkload& w = WorkloadNamed(name);
  auto session = Open(mode);
  Tally warm;
  RunQueries(*session, w, 2, warm);
  Tally tally;
  RunQueries(*session, w, runs, tally);
  // The warm-up covers two runs, so half its count is one run's. For one-plus-one with `runs` = 5:
  // 2 / 2 * 5 = 5 rows.
  return tally.count == warm.count / 2 * static_cast<std::uint64_t>(runs) ? 0 : 1;
}

}  // namespace bwk::bench
