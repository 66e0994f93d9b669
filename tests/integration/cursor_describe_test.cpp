// How a cursor describes its columns: logical types, sizes, nullability and
// auto-increment, and what it caches per connection to do so.
#include <gtest/gtest.h>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/process_stats.h"
#include "tests/support/server_log.h"

namespace bwk::test {
namespace {

// One row for each column of describe_t, in table order, because the check pairs rows and columns
// by position. The length of 0 for the numeric columns is an expected value like the others.
struct Expected {
  const char* column;
  std::uint16_t type;
  std::uint16_t subtype;
  std::uint32_t length;
  std::int16_t precision;
  std::int16_t scale;
};

TEST(CursorDescribe, EveryMappedServerType) {
  PgSide side;
  side.Exec("create extension if not exists lo");
  side.Exec(
      "drop table if exists describe_t; create table describe_t ("
      "vc varchar(20), ch char(4), tx text, nm name, n102 numeric(10,2), n2012 numeric(20,12),"
      "nu numeric, i2 int2, i4 int4, i8 int8, f4 float4, f8 float8, mo money, b bool, d date,"
      "t time, ttz timetz, ts timestamp, tstz timestamptz, iv interval, ba bytea, vb varbit,"
      "l lo, arr int4[], u uuid, longtext text)");
  // The one row counts as much as the declarations: the 150 characters of longtext, the three
  // bytes of ba and the five decimals of 3.14159 in nu turn up in the expected lengths and scales
  // below. Changing a value here can change what is expected there.
  side.Exec(
      "insert into describe_t values ('hello', 'ab', 'some text', 'nm', 1.5, 2.25, 3.14159,"
      "1, 2, 3, 1.5, 2.5, 12.5, true, '2003-05-17', '12:30:45', '12:30:45+02',"
      "'2003-05-17 12:30:45', now(), '1 day', '\\x010203', B'101', 4242, '{1,2}',"
      "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', repeat('x', 150))");
  auto conn = ConnectSuper();
  auto cursor = Query(conn.get(), "select * from describe_t");
  // A declared limit gives the length: varchar(20) is described as 20. Text without a limit gets
  // at least 100, so the 9 characters of tx are described as 100, while the 150 of longtext raise
  // it to 150; the precision is 32767 for both.
  const Expected expected[] = {
      {"vc", fldZSTRING, 0, 20, 20, 0},
      {"ch", fldZSTRING, fldstFIXED, 4, 4, 0},
      {"tx", fldZSTRING, 0, 100, 32767, 0},
      {"nm", fldZSTRING, 0, 60, 60, 0},
      {"n102", fldBCD, 0, 0, 10, 2},
      {"n2012", fldBCD, 0, 0, 20, 12},
      {"nu", fldBCD, 0, 0, 32, 5},
      {"i2", fldINT16, 0, 2, 0, 0},
      {"i4", fldINT32, 0, 4, 0, 0},
      {"i8", fldINT64, 0, 8, 0, 0},
      {"f4", fldFLOAT, 0, 4, 0, 0},
      {"f8", fldFLOAT, 0, 8, 0, 0},
      {"mo", fldFLOAT, fldstMONEY, 8, 0, 0},
      {"b", fldBOOL, 0, 1, 0, 0},
      {"d", fldDATE, 0, 4, 0, 0},
      {"t", fldTIME, 0, 8, 0, 0},
      {"ttz", fldZSTRING, 0, 11, 11, 0},
      {"ts", fldDATETIME, 0, 8, 0, 0},
      {"tstz", fldDATETIME, 0, 8, 0, 0},
      {"iv", fldZSTRING, 0, 12, 12, 0},
      {"ba", fldVARBYTES, 0, 3, 0, 0},
      {"vb", fldZSTRING, 0, 100, 32767, 0},
      {"l", fldBLOB, fldstLARGEOBJECT, 4, 0, 0},
      {"arr", fldZSTRING, 0, 100, 32767, 0},
      {"u", fldZSTRING, 0, 36, 36, 0},
      {"longtext", fldZSTRING, 0, 150, 32767, 0},
  };
  auto described = DescribeAll(cursor.get());
  ASSERT_EQ(described.size(), std::size(expected));
  for (std::size_t i = 0; i < described.size(); ++i) {
    const auto& d = described[i];
    const auto& e = expected[i];
    SCOPED_TRACE(e.column);
    EXPECT_EQ(d.name, e.column);
    EXPECT_EQ(d.type, e.type);
    EXPECT_EQ(d.subtype, e.subtype);
    EXPECT_EQ(d.length, e.length);
    EXPECT_EQ(d.precision, e.precision);
    EXPECT_EQ(d.scale, e.scale);
  }
  std::int32_t flag = 0;
  // Columns count from 1, so 23 is l and 1 is vc. A flag is -1 for yes and 0 for no.
  EXPECT_EQ(cursor->isSearchable(23, &flag), SQL_SUCCESS);  // lo
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(cursor->isSearchable(1, &flag), SQL_SUCCESS);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(cursor->isReadOnly(1, &flag), SQL_SUCCESS);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(cursor->isBlobSizeExact(1, &flag), SQL_SUCCESS);
  EXPECT_EQ(flag, -1);
}

// Only the modifiers of varchar(n), char(n), bit(n) and varbit(n) are
// lengths; those of intervals with fields or precision and of arrays of
// sized types are not, and a host must never be told to make room for
// hundreds of megabytes for a short value.
TEST(CursorDescribe, StringRoomComesOnlyFromLengthModifiers) {
  auto conn = ConnectSuper();
  // The length is the room described, not the size of the value: '00:00:03' has 8 characters but
  // its interval gets 12, while the 14 of '1 day 02:00:00' get 14. An array carries the modifier
  // of its element type, and for numeric(10,2) that is 655366, precision and scale packed into one
  // number; taken as a length it would replace the 100 expected here.
  struct Case {
    const char* expression;
    std::uint32_t length;
    const char* value;
  } cases[] = {
      {"'1 day 2 hours'::interval hour to minute", 14, "1 day 02:00:00"},
      {"'3 s'::interval second(2)", 12, "00:00:03"},
      {"array[1.5]::numeric(10,2)[]", 100, "{1.50}"},
      {"array['abc', 'de']::varchar(3)[]", 100, "{abc,de}"},
      {"'ab'::varchar(20)", 20, "ab"},
      {"'ab'::char(3)", 3, "ab "},
      {"B'101'::bit(3)", 3, "101"},
      {"B'1'::varbit(5)", 5, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    auto cursor = Query(conn.get(), std::string("select ") + c.expression + " as x");
    EXPECT_EQ(Describe(cursor.get(), 1).type, fldZSTRING);
    EXPECT_EQ(Describe(cursor.get(), 1).length, c.length);
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
    EXPECT_EQ(ValueText(cursor.get(), 1), c.value);
  }
  // Without rows the declaration alone counts.
  auto empty = Query(conn.get(), "select null::interval day to second(0) as x where false");
  EXPECT_EQ(Describe(empty.get(), 1).length, 12u);
}

TEST(CursorDescribe, NullableAndAutoIncrementFollowTheColumnsOrigins) {
  PgSide side;
  // The first id the serial hands out is 1, the ref stored in flags_o, so the join below finds a
  // row.
  side.Exec(
      "drop table if exists flags_o, flags_t;"
      "create table flags_t (id serial primary key, ident int generated always as identity,"
      "nn text not null, plain int, dflt int default 5);"
      "create table flags_o (ref int not null, note text);"
      "insert into flags_t (nn, plain) values ('x', 1); insert into flags_o values (1, 'n')");
  auto conn = ConnectSuper();
  // One pair for each selected column, in select order: nullable, then auto-increment. Serial and
  // identity both count as auto-increment, while dflt shows that a plain default does not. An
  // expression has no column of origin, so id + 1 is expected nullable and not auto-increment, the
  // opposite of id itself.
  struct Case {
    const char* sql;
    std::vector<std::pair<bool, bool>> nullableAutoInc;
  } cases[] = {
      {"select * from flags_t",
       {{false, true}, {false, true}, {false, false}, {true, false}, {true, false}}},
      {"select plain, nn, id from flags_t", {{true, false}, {false, false}, {false, true}}},
      {"select o.note, t.ident, o.ref from flags_t t join flags_o o on o.ref = t.id",
       {{true, false}, {false, true}, {false, false}}},
      {"select id + 1 as e, nn || 'x' as f from flags_t", {{true, false}, {true, false}}},
      {"select * from flags_t where false",
       {{false, true}, {false, true}, {false, false}, {true, false}, {true, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    auto cursor = Query(conn.get(), c.sql);
    auto described = DescribeAll(cursor.get());
    ASSERT_EQ(described.size(), c.nullableAutoInc.size());
    for (std::size_t i = 0; i < described.size(); ++i) {
      EXPECT_EQ(described[i].nullable, c.nullableAutoInc[i].first) << described[i].name;
      EXPECT_EQ(described[i].autoIncrement, c.nullableAutoInc[i].second) << described[i].name;
    }
  }
}

TEST(CursorDescribe, TypeCreatedAfterTheCatalogueWasReadIsAString) {
  PgSide side;
  side.Exec("drop type if exists describe_mood");
  auto conn = ConnectSuper();
  // Has to run before the type is created: only then is describe_mood unknown to what this
  // connection has cached, and the string type is the fallback.
  Scalar(conn.get(), "select 1");  // the catalogue is now cached
  side.Exec("create type describe_mood as enum ('happy', 'sad')");
  auto cursor = Query(conn.get(), "select 'happy'::describe_mood as m");
  EXPECT_EQ(Describe(cursor.get(), 1).type, fldZSTRING);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(cursor.get(), 1), "happy");
  cursor.reset();
  conn.reset();
  side.Exec("drop type describe_mood");
}

TEST(CursorDescribe, WarmCachesCostOneStatementPerQuery) {
  PgSide side;
  side.Exec(
      "drop table if exists warm_t; create table warm_t (id int primary key, v text);"
      "insert into warm_t select g, 'v' || g from generate_series(1, 100) g");
  auto conn = ConnectSuper();
  // Asked before the log is opened, as the warming runs are, because the count below has room for
  // the measured queries alone.
  const std::string pid = Scalar(conn.get(), "select pg_backend_pid()");
  // Warms the caches (the second run keeps the statement prepared).
  for (int run = 0; run < 2; ++run) Query(conn.get(), "select * from warm_t where id = 1");

  constexpr int kQueries = 10000;
  ServerLog log;
  long rssAfterWarmup = 0;
  for (int k = 0; k < kQueries; ++k) {
    // The ids run from 1 to 100 and start over: k = 99 asks for 100, k = 100 for 1 again, so
    // next() has a row each time. Warming ran the text for id 1 alone; the other 99 texts are new
    // and still may cost no extra statement.
    auto cursor =
        Query(conn.get(), "select * from warm_t where id = " + std::to_string(k % 100 + 1));
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
    // Taken after 1001 queries, which leaves out what grows once at the start. The limit of 4096
    // kB over the remaining 8999 is under half a kilobyte for each query, so even a small leak in
    // each cursor shows.
    if (k == 1000) rssAfterWarmup = ResidentKilobytes();
  }
  long rssGrowth = ResidentKilobytes() - rssAfterWarmup;
  EXPECT_EQ(log.Runs(std::stoi(pid)), static_cast<std::size_t>(kQueries));
  if (kResidentSizeMeaningful) {
    EXPECT_LT(rssGrowth, 4096) << "kB grown over " << kQueries - 1000 << " queries";
  }

  // A schema change through the same connection shows in the next cursor.
  EXPECT_TRUE(Describe(Query(conn.get(), "select v from warm_t").get(), 1).nullable);
  // The server refuses set not null while a null is stored, so nulls have to go first.
  Execute(conn.get(), "update warm_t set v = '' where v is null");
  Execute(conn.get(), "alter table warm_t alter column v set not null");
  EXPECT_FALSE(Describe(Query(conn.get(), "select v from warm_t").get(), 1).nullable);
  // And one undone by a rollback is forgotten again.
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  // The new state has to show inside the transaction and the old one after the rollback, so flags
  // read in between must not be kept for later cursors.
  Execute(conn.get(), "alter table warm_t alter column v drop not null");
  EXPECT_TRUE(Describe(Query(conn.get(), "select v from warm_t").get(), 1).nullable);
  ASSERT_EQ(conn->rollback(0), SQL_SUCCESS);
  EXPECT_FALSE(Describe(Query(conn.get(), "select v from warm_t").get(), 1).nullable);
}

}  // namespace
}  // namespace bwk::test
