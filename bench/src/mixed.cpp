#include "bench/src/mixed.h"

#include <libpq-fe.h>

#include <array>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/src/decimal.h"
#include "bench/src/hand_values.h"
#include "bench/src/settings.h"
#include "hostkit/driver_library.h"
#include "hostkit/error_text.h"
#include "hostkit/held.h"

namespace bwk::bench {
namespace {

using hostkit::Held;

constexpr std::size_t kTextCapacity = 512;
constexpr std::size_t kBytesCapacity = 64;

// One value in the C type of its kind.
struct Value {
  bool null = false;
  std::int16_t int16 = 0;
  std::int32_t int32 = 0;  // int4, a date's day number, a time's milliseconds
  std::uint8_t boolean = 0;
  TBcd decimal{};
  double number = 0;
  TSQLTimeStamp stamp{};
  char text[kTextCapacity] = {};
  std::uint8_t bytes[kBytesCapacity] = {};
  std::size_t byteCount = 0;
};

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}

std::uint64_t HashOf(Kind kind, const Value& v) {
  if (v.null) return 0x6E756C6Cull;
  switch (kind) {
    case Kind::kInt16:
      return Mix(1, static_cast<std::uint16_t>(v.int16));
    case Kind::kInt32:
    case Kind::kDate:
    case Kind::kTime:
      return Mix(2, static_cast<std::uint32_t>(v.int32));
    case Kind::kBoolean:
      return Mix(3, v.boolean);
    case Kind::kDecimal: {
      const ScaledDecimal d = BcdToScaled(v.decimal);
      return Mix(Mix(4, static_cast<std::uint64_t>(d.unscaled)),
                 static_cast<std::uint64_t>(d.places));
    }
    case Kind::kDouble:
      return Mix(5, std::bit_cast<std::uint64_t>(v.number));
    case Kind::kTimeStamp: {
      const TSQLTimeStamp& t = v.stamp;
      std::uint64_t h = Mix(6, static_cast<std::uint64_t>(t.Year));
      for (std::uint64_t f : {t.Month, t.Day, t.Hour, t.Minute, t.Second}) h = Mix(h, f);
      return Mix(h, t.Fractions);
    }
    case Kind::kText:
      return Mix(7, std::hash<std::string_view>{}(v.text));
    case Kind::kBytes:
      return Mix(8, std::hash<std::string_view>{}(
                        std::string_view(reinterpret_cast<const char*>(v.bytes), v.byteCount)));
  }
  return 0;
}

// The columns read and the statement that reads them.
struct Selection {
  std::vector<MixedColumn> columns;
  std::vector<std::size_t> index;  // each column's place in kMixedColumns
  std::string sql;
};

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

// The digest and count of rows read: an order-independent sum of each row's
// hash.
struct Tally {
  std::uint64_t sum = 0;
  std::uint64_t count = 0;
  void Add(std::uint64_t h) {
    sum += h;
    ++count;
  }
};

// The hand conversion of one text of a kind into `v`.
void Convert(Kind kind, std::string_view text, Value& v) {
  switch (kind) {
    case Kind::kInt16:
      v.int16 = hand::Int16(text);
      break;
    case Kind::kInt32:
      v.int32 = hand::Int32(text);
      break;
    case Kind::kDecimal:
      v.decimal = hand::Decimal(text);
      break;
    case Kind::kText:
      hand::Text(v.text, sizeof v.text, text);
      break;
    case Kind::kTimeStamp:
      v.stamp = hand::TimeStamp(text);
      break;
    case Kind::kBoolean:
      v.boolean = hand::Boolean(text);
      break;
    case Kind::kDouble:
      v.number = hand::Double(text);
      break;
    case Kind::kDate:
      v.int32 = hand::DayNumber(text);
      break;
    case Kind::kTime:
      v.int32 = hand::TimeOfDay(text);
      break;
    case Kind::kBytes:
      v.byteCount = hand::Bytes(v.bytes, sizeof v.bytes, text);
      break;
  }
}

// One column's value through libpq, out of line and one function for each
// column of the table (`kColumn`, from 0), so that an instruction count
// tells the columns apart: the null flag, the text and its length, the
// hand conversion.
template <int kColumn>
[[gnu::noinline]] void LibpqColumn(const PGresult* r, int row, int field, Value& v) {
  v.null = PQgetisnull(r, row, field);
  if (v.null) return;
  const std::string_view text(PQgetvalue(r, row, field),
                              static_cast<std::size_t>(PQgetlength(r, row, field)));
  Convert(kMixedColumns[kColumn].kind, text, v);
}

using LibpqReader = void (*)(const PGresult*, int, int, Value&);

template <std::size_t... kColumns>
constexpr std::array<LibpqReader, sizeof...(kColumns)> LibpqReaders(
    std::index_sequence<kColumns...>) {
  return {&LibpqColumn<static_cast<int>(kColumns)>...};
}

constexpr auto kLibpqReaders = LibpqReaders(std::make_index_sequence<std::size(kMixedColumns)>());

void ReadWithLibpq(const Selection& s, Tally& tally) {
  PGconn* conn = PQconnectdb(CurrentSettings().LibpqConnInfo().c_str());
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
  Value v;
  for (int i = 0; i < n; ++i) {
    std::uint64_t h = 0;
    for (int c = 0; c < columns; ++c) {
      kLibpqReaders[s.index[c]](r, i, c, v);
      h = Mix(h, HashOf(s.columns[c].kind, v));
    }
    tally.Add(h);
  }
}

template <class T>
void Check(SQLResult rc, T* object, const char* what) {
  if (rc != SQL_SUCCESS) hostkit::Check(rc, object, std::string("driver: ") + what);
}

// The getter of each kind, as a host calls it.
SQLResult Get(ISQLCursor* c, std::uint16_t column, Kind kind, Value& v, std::uint32_t bytesLength) {
  std::int32_t blank = 0;
  SQLResult rc = SQL_SUCCESS;
  std::uint8_t wide[8];  // getDate and getTime clear eight bytes
  switch (kind) {
    case Kind::kInt16:
      rc = c->getShort(column, &v.int16, &blank);
      break;
    case Kind::kBoolean:
      rc = c->getShort(column, &v.boolean, &blank);
      break;
    case Kind::kInt32:
      rc = c->getLong(column, &v.int32, &blank);
      break;
    case Kind::kDecimal:
      rc = c->getBcd(column, &v.decimal, &blank);
      break;
    case Kind::kText:
      rc = c->getString(column, v.text, &blank);
      break;
    case Kind::kTimeStamp:
      rc = c->getTimeStamp(column, &v.stamp, &blank);
      break;
    case Kind::kDouble:
      rc = c->getDouble(column, &v.number, &blank);
      break;
    case Kind::kDate:
      rc = c->getDate(column, wide, &blank);
      std::memcpy(&v.int32, wide, sizeof v.int32);
      break;
    case Kind::kTime:
      rc = c->getTime(column, wide, &blank);
      std::memcpy(&v.int32, wide, sizeof v.int32);
      break;
    case Kind::kBytes:
      rc = c->getBytes(column, v.bytes, &blank);
      v.byteCount = bytesLength;
      break;
  }
  v.null = blank != 0;
  return rc;
}

// One column's value through its getter, one function for each column of
// the table, as LibpqColumn.
template <int kColumn>
[[gnu::noinline]] SQLResult DriverColumn(ISQLCursor* c, std::uint16_t column, Value& v,
                                         std::uint32_t bytesLength) {
  return Get(c, column, kMixedColumns[kColumn].kind, v, bytesLength);
}

using DriverReader = SQLResult (*)(ISQLCursor*, std::uint16_t, Value&, std::uint32_t);

template <std::size_t... kColumns>
constexpr std::array<DriverReader, sizeof...(kColumns)> DriverReaders(
    std::index_sequence<kColumns...>) {
  return {&DriverColumn<static_cast<int>(kColumns)>...};
}

constexpr auto kDriverReaders = DriverReaders(std::make_index_sequence<std::size(kMixedColumns)>());

void ReadWithDriver(const Selection& s, Tally& tally) {
  const Settings& settings = CurrentSettings();
  std::string error;
  const GetSQLDriverFunc entry = hostkit::LoadDriverEntry(settings.driverPath, error);
  if (!entry) throw std::runtime_error("driver: " + error);
  Held<ISQLDriver> driver = hostkit::NewDriver(entry, "libpq.so.5", "", error);
  if (!driver) throw std::runtime_error("driver: " + error);
  Held<ISQLConnection> connection;
  if (driver->getSQLConnection(connection.Out()) != SQL_SUCCESS) {
    throw std::runtime_error("driver: getSQLConnection failed");
  }
  Check(connection->connect(settings.ServerName().c_str(), settings.user.c_str(), ""),
        connection.get(), "connect");
  {
    Held<ISQLCommand> command;
    Check(connection->getSQLCommand(command.Out()), connection.get(), "getSQLCommand");
    Held<ISQLCursor> cursor;
    Check(command->executeImmediate(s.sql.c_str(), cursor.Out()), command.get(),
          "executeImmediate");
    ISQLCursor* c = cursor.get();
    const auto columns = static_cast<std::uint16_t>(s.columns.size());
    std::vector<std::uint32_t> lengths(columns, 0);
    for (std::uint16_t i = 1; i <= columns; ++i) {
      Check(c->getColumnLength(i, &lengths[i - 1]), c, "getColumnLength");
      const Kind kind = s.columns[i - 1].kind;
      if ((kind == Kind::kText && lengths[i - 1] >= kTextCapacity) ||
          (kind == Kind::kBytes && lengths[i - 1] > kBytesCapacity)) {
        throw std::runtime_error("driver: a column wider than its buffer");
      }
    }
    Value v;
    SQLResult rc;
    while ((rc = c->next()) == SQL_SUCCESS) {
      std::uint64_t h = 0;
      for (std::uint16_t i = 0; i < columns; ++i) {
        const Kind kind = s.columns[i].kind;
        Check(kDriverReaders[s.index[i]](c, static_cast<std::uint16_t>(i + 1), v, lengths[i]), c,
              "a getter");
        h = Mix(h, HashOf(kind, v));
      }
      tally.Add(h);
    }
    if (rc != DBXERR_EOF) Check(rc, c, "next");
  }
  connection->disconnect();
}

}  // namespace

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
  return count == static_cast<std::uint64_t>(rows) ? 0 : 1;
}

int CheckMixed() {
  bool agree = true;
  std::vector<std::string_view> whats = {"row", "all"};
  for (const MixedColumn& c : kMixedColumns) whats.push_back(c.name);
  for (std::string_view what : whats) {
    std::uint64_t libpqCount = 0, driverCount = 0;
    const std::uint64_t libpq = ReadMixed(Mode::kLibpq, what, 0, libpqCount);
    const std::uint64_t driver = ReadMixed(Mode::kDriver, what, 0, driverCount);
    const bool same = libpq == driver && libpqCount == driverCount &&
                      libpqCount == static_cast<std::uint64_t>(CurrentSettings().rows);
    std::printf("check mixed %-8.*s %10" PRIu64 " read, digest %016" PRIx64 " %s\n",
                static_cast<int>(what.size()), what.data(), driverCount, driver,
                same ? "ok" : "DIFFERS FROM LIBPQ");
    agree = agree && same;
  }
  return agree ? 0 : 1;
}

}  // namespace bwk::bench
