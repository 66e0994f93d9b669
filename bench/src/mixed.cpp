/*
 * Reads chosen columns of the table through libpq or through the driver into the same typed
 * values, and folds them into a digest and a row count by which the two can be compared. Select
 * turns the request into SQL plus the table position of each column, and both readers use that
 * position to pick a function made for that column alone. Every read opens its own connection, so
 * ReadMixed can be called in any order and shares no state between calls. The cross-check, the
 * timed benchmark, the single run and the peak memory report are all built on ReadMixed.
 */
#include "bench/src/mixed.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <array>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/src/benchmarks.h"
#include "bench/src/driver_connection.h"
#include "bench/src/hand_values.h"
#include "bench/src/process_cpu.h"
#include "bench/src/settings.h"
#include "hostkit/error_text.h"
#include "hostkit/held.h"

namespace bwk::bench {
namespace {

using hostkit::Held;

// The columns read and the statement that reads them.
struct Selection {
  // `columns` and `index` run parallel, in the order of the select list. For "price" alone,
  // `columns` has one entry and `index` is {2}: the value is field 0 of the result but column 2 of
  // the table.
  std::vector<MixedColumn> columns;
  std::vector<std::size_t> index;  // each column's place in kMixedColumns
  std::string sql;
};

// `what` is compared with the known names and does not itself enter the SQL. Select("row", 100)
// gives "select id, big, price, note, created, flag, score, day from m where id <= 100". With
// `rows` at 0 or below there is no where clause and the whole table is read.
Selection Select(std::string_view what, long rows) {
  Selection s;
  const std::size_t all = std::size(kMixedColumns);
  for (std::size_t i = 0; i < all; ++i) {
    if (what == "all" || (what == "row" && i < kWholeReadColumns) ||
        what == kMixedColumns[i].name) {
      s.columns.push_back(kMixedColumns[i]);
      s.index.push_back(i);
    }
  }
  if (s.columns.empty()) throw std::runtime_error("no column '" + std::string(what) + "' in m");
  s.sql = "select ";
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    s.sql += (i ? ", " : "") + std::string(s.columns[i].name);
  }
  s.sql += " from m";
  if (rows > 0) s.sql += " where id <= " + std::to_string(rows);
  return s;
}

// One column's value through libpq, out of line and one function for each
// column of the table (`kColumn`, from 0), so that an instruction count
// tells the columns apart: the null flag, the text and its length, the
// hand conversion.
template <int kColumn>
[[gnu::noinline]] void LibpqColumn(const PGresult* r, int row, int field, TypedValue& v) {
  v.null = PQgetisnull(r, row, field);
  // On a null the function leaves before any conversion, so apart from the flag `v` keeps what an
  // earlier value left in it.
  if (v.null) return;
  const std::string_view text(PQgetvalue(r, row, field),
                              static_cast<std::size_t>(PQgetlength(r, row, field)));
  ConvertText(kMixedColumns[kColumn].kind, text, v);
}

using LibpqReader = void (*)(const PGresult*, int, int, TypedValue&);

// Expands the index sequence into an array whose entry i is the reader instantiated for column i.
// The array is built at compile time, so adding a column to kMixedColumns adds its reader as well.
template <std::size_t... kColumns>
constexpr std::array<LibpqReader, sizeof...(kColumns)> LibpqReaders(
    std::index_sequence<kColumns...>) {
  return {&LibpqColumn<static_cast<int>(kColumns)>...};
}

constexpr auto kLibpqReaders = LibpqReaders(std::make_index_sequence<std::size(kMixedColumns)>());

void ReadWithLibpq(const Selection& s, Tally& tally) {
  PGconn* conn = PQconnectdb(CurrentSettings().LibpqConnInfo().c_str());
  // Owned before the status is checked, so a failed connection is finished too. The result is
  // declared later and so is cleared before the connection goes.
  std::unique_ptr<PGconn, decltype(&PQfinish)> held(conn, &PQfinish);
  if (PQstatus(conn) != CONNECTION_OK) {
    throw std::runtime_error(std::string("libpq: connect: ") + PQerrorMessage(conn));
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn, s.sql.c_str()), &PQclear);
  const PGresult* r = result.get();
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    throw std::runtime_error(std::string("libpq: ") + PQresultErrorMessage(r));
  }
  const int n = PQntuples(r);
  const int columns = static_cast<int>(s.columns.size());
  TypedValue v;
  for (int i = 0; i < n; ++i) {
    std::uint64_t h = 0;
    for (int c = 0; c < columns; ++c) {
      // Two numbers are at work: s.index[c] picks the function by table column, while `c` is the
      // field within this result.
      kLibpqReaders[s.index[c]](r, i, c, v);
      h = Mix(h, HashOf(s.columns[c].kind, v));
    }
    tally.Add(h);
  }
}

// One column's value through its getter, one function for each column of
// the table, as LibpqColumn.
template <int kColumn>
[[gnu::noinline]] SQLResult DriverColumn(ISQLCursor* c, std::uint16_t column, TypedValue& v,
                                         std::uint32_t bytesLength) {
  return GetTyped(c, column, kMixedColumns[kColumn].kind, v, bytesLength);
}

using DriverReader = SQLResult (*)(ISQLCursor*, std::uint16_t, TypedValue&, std::uint32_t);

template <std::size_t... kColumns>
constexpr std::array<DriverReader, sizeof...(kColumns)> DriverReaders(
    std::index_sequence<kColumns...>) {
  return {&DriverColumn<static_cast<int>(kColumns)>...};
}

constexpr auto kDriverReaders = DriverReaders(std::make_index_sequence<std::size(kMixedColumns)>());

void ReadWithDriver(const Selection& s, Tally& tally) {
  const DriverConnection opened = ConnectToServer();
  ISQLConnection* connection = opened.connection.get();
  {
    Held<ISQLCommand> command;
    CheckDriver(connection->getSQLCommand(command.Out()), connection, "getSQLCommand");
    Held<ISQLCursor> cursor;
    CheckDriver(command->executeImmediate(s.sql.c_str(), cursor.Out()), command.get(),
                "executeImmediate");
    ISQLCursor* c = cursor.get();
    const auto columns = static_cast<std::uint16_t>(s.columns.size());
    std::vector<std::uint32_t> lengths(columns, 0);
    for (std::uint16_t i = 1; i <= columns; ++i) {
      CheckDriver(c->getColumnLength(i, &lengths[i - 1]), c, "getColumnLength");
      const Kind kind = s.columns[i - 1].kind;
      // A text as long as its capacity is refused because its closing NUL would not fit, while
      // bytes may fill their buffer exactly. The check comes before the first row, so that no
      // getter is called for a column that is too wide.
      if ((kind == Kind::kText && lengths[i - 1] >= kTextCapacity) ||
          (kind == Kind::kBytes && lengths[i - 1] > kBytesCapacity)) {
        throw std::runtime_error("driver: a column wider than its buffer");
      }
    }
    TypedValue v;
    SQLResult rc;
    while ((rc = c->next()) == SQL_SUCCESS) {
      std::uint64_t h = 0;
      for (std::uint16_t i = 0; i < columns; ++i) {
        const Kind kind = s.columns[i].kind;
        // The driver numbers columns from 1, while the vectors count from 0.
        CheckDriver(kDriverReaders[s.index[i]](c, static_cast<std::uint16_t>(i + 1), v, lengths[i]),
                    c, "a getter");
        h = Mix(h, HashOf(kind, v));
      }
      tally.Add(h);
    }
    // DBXERR_EOF is the normal end of the rows. Another code that stopped the loop is passed on as
    // an error, so a broken read does not pass for a short table.
    if (rc != DBXERR_EOF) CheckDriver(rc, c, "next");
  }
  connection->disconnect();
}

}  // namespace

// Select runs first, so an unknown column is reported before a connection is made. `count` is
// written only after a complete read and stays untouched when something throws.
std::uint64_t ReadMixed(Mode mode, std::string_view what, long rows, std::uint64_t& count) {
  const Selection s = Select(what, rows);
  Tally tally;
  if (mode == Mode::kLibpq) {
    ReadWithLibpq(s, tally);
  } else if (mode == Mode::kDriver) {
    ReadWithDriver(s, tally);
  } else {
    throw std::runtime_error("the mixed table is read by libpq and the driver only");
  }
  count = tally.count;
  return tally.sum;
}

int MixedOnce(Mode mode, std::string_view what, long rows) {
  std::uint64_t count = 0;
  ReadMixed(mode, what, rows, count);
  // The exit status is 0 when exactly `rows` rows came back, so a table with fewer matching ids
  // yields 1.
  return count == static_cast<std::uint64_t>(rows) ? 0 : 1;
}

int CheckMixed() {
  bool agree = true;
  std::vector<std::string_view> whats = {"row", "all"};
  // The 14 columns follow the two combined reads, which makes 16 lines. Reading the columns one by
  // one shows which of them is behind a difference in "all".
  for (const MixedColumn& c : kMixedColumns) whats.push_back(c.name);
  for (std::string_view what : whats) {
    std::uint64_t libpqCount = 0, driverCount = 0;
    const std::uint64_t libpq = ReadMixed(Mode::kLibpq, what, 0, libpqCount);
    const std::uint64_t driver = ReadMixed(Mode::kDriver, what, 0, driverCount);
    // The counts are also compared with the configured number of rows, because two reads that both
    // came up short could still agree with each other.
    const bool same = libpq == driver && libpqCount == driverCount &&
                      libpqCount == static_cast<std::uint64_t>(CurrentSettings().rows);
    std::printf("check mixed %-8.*s %10" PRIu64 " read, digest %016" PRIx64 " %s\n",
                static_cast<int>(what.size()), what.data(), driverCount, driver,
                same ? "ok" : "DIFFERS FROM LIBPQ");
    // A mismatch does not end the loop, so the remaining selections are still printed.
    agree = agree && same;
  }
  return agree ? 0 : 1;
}

namespace {

void TimeMixed(benchmark::State& state, Mode mode) {
  try {
    const auto rows = static_cast<std::uint64_t>(CurrentSettings().rows);
    MeasureRuns(
        state, /*backend=*/-1,
        [&] {
          std::uint64_t count = 0;
          benchmark::DoNotOptimize(ReadMixed(mode, "all", 0, count));
          return count;
        },
        rows);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace

void RegisterMixedBenchmarks() {
  for (Mode mode : {Mode::kLibpq, Mode::kDriver}) {
    const std::string name = "mixed/" + std::string(ModeName(mode));
    benchmark::RegisterBenchmark(name.c_str(), TimeMixed, mode)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Fastest);
  }
}

int MixedPeakMemory(Mode mode) {
  // A peak does not fall again, so it is taken before the read, and one process can measure one
  // mode meaningfully: a second read would start from the peak of the first.
  const long before = PeakResidentKilobytes();
  std::uint64_t count = 0;
  ReadMixed(mode, "all", 0, count);
  // A short read returns 1 and prints nothing, so its figure is not mistaken for that of a full
  // read.
  if (count != static_cast<std::uint64_t>(CurrentSettings().rows)) return 1;
  std::printf("mixed-%s %ld %ld\n", std::string(ModeName(mode)).c_str(), before,
              PeakResidentKilobytes());
  return 0;
}

}  // namespace bwk::bench
