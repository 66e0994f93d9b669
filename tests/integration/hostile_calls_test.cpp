// A host that misuses the interfaces: null pointers, column numbers out of
// range, calls out of order, huge texts and texts with quotes, backslashes
// and binary bytes. Every call must return a code, crash nothing and write
// nothing past the buffer the host sized for it: each output buffer sits
// between guard bytes that are checked after the call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dbxpress.h"
#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;

// The guard checks look for bytes that differ from this value, so a stray write that happens to
// store 0xA5 itself goes unnoticed.
constexpr std::uint8_t kGuardByte = 0xA5;
// Also the reach of the check: a write up to 64 bytes before or after the buffer lands in a guard
// and is reported, while one further out falls outside the vector altogether.
constexpr std::size_t kGuardSize = 64;
// 1u << 20 is 1,048,576 characters, far above the 65,535 that the 16-bit error length can hold.
constexpr std::size_t kHugeText = 1u << 20;

// An output buffer of `size` bytes with guard bytes on both sides, all of it
// filled with kGuardByte so that untouched bytes can be told apart too.
class GuardedBuffer {
 public:
  // A size of 16 allocates 144 bytes: 0 to 63 are the front guard, 64 to 79 the host's buffer and
  // 80 to 143 the back guard. The size may be 0, as for a column of length 0; then the two guards
  // simply touch.
  explicit GuardedBuffer(std::size_t size)
      : size_(size), bytes_(size + 2 * kGuardSize, kGuardByte) {}
  // The pointer stays valid because the vector is never resized. The offset of 64 keeps the
  // alignment of the allocation, so the callers may cast the result to 16-bit and 32-bit pointers.
  void* data() { return bytes_.data() + kGuardSize; }
  bool GuardsIntact() const {
    // Checks the one guard that starts at index `from`.
    auto intact = [&](std::size_t from) {
      for (std::size_t i = from; i < from + kGuardSize; ++i)
        if (bytes_[i] != kGuardByte) return false;
      return true;
    };
    // The back guard begins right after the buffer, at 64 + size_, which is index 80 for a size of
    // 16. The content of the buffer itself is not looked at, so this suits calls that may succeed
    // and write.
    return intact(0) && intact(kGuardSize + size_);
  }
  // Stricter than GuardsIntact: it scans the buffer as well as both guards, so it suits calls that
  // must fail without writing a single byte.
  bool Untouched() const {
    for (std::uint8_t b : bytes_)
      if (b != kGuardByte) return false;
    return true;
  }

 private:
  std::size_t size_;
  std::vector<std::uint8_t> bytes_;
};

// One value getter and the buffer size a host gives it for a column.
struct Getter {
  const char* name;
  // Takes the cursor and column because the size for texts and bytes depends on the column. Tests
  // ask for it first, size the buffer with it and then make the call.
  std::function<std::size_t(ISQLCursor*, std::uint16_t)> width;
  std::function<SQLResult(ISQLCursor*, std::uint16_t, void*, std::int32_t*)> call;
};

// The return code is dropped. If the call fails and leaves `length` alone, the result is 0, and a
// getString buffer sized from it still has one byte for the NUL.
std::uint32_t ColumnLength(ISQLCursor* cursor, std::uint16_t column) {
  std::uint32_t length = 0;
  cursor->getColumnLength(column, &length);
  return length;
}

std::size_t Fixed(std::size_t n) {
  return n;
}

// The entries capture no cursor, only constants, so one table built on first use serves every
// test. A new entry must give exactly the size a host would allocate: too large a width hides an
// overrun, too small a one reports a correct write as damage.
const std::vector<Getter>& Getters() {
  using C = ISQLCursor*;
  using U = std::uint16_t;
  using B = std::int32_t*;
  // Turns a constant into a width function that ignores the cursor and column, so fixed-size
  // getters fit the same signature as getString and getBytes.
  auto fixed = [](std::size_t n) { return [n](C, U) { return Fixed(n); }; };
  // getString adds 1 to the column length for the NUL, and getBytes does not. For getBlob, the
  // width of 16 and the length of 16 passed in the call belong together and must be changed
  // together.
  static const std::vector<Getter> getters = {
      {"getString", [](C c, U n) { return std::size_t{ColumnLength(c, n)} + 1; },
       [](C c, U n, void* v, B b) { return c->getString(n, v, b); }},
      {"getShort", fixed(2), [](C c, U n, void* v, B b) { return c->getShort(n, v, b); }},
      {"getLong", fixed(4), [](C c, U n, void* v, B b) { return c->getLong(n, v, b); }},
      {"getDouble", fixed(8), [](C c, U n, void* v, B b) { return c->getDouble(n, v, b); }},
      {"getBcd", fixed(sizeof(TBcd)), [](C c, U n, void* v, B b) { return c->getBcd(n, v, b); }},
      {"getTimeStamp", fixed(sizeof(TSQLTimeStamp)),
       [](C c, U n, void* v, B b) { return c->getTimeStamp(n, v, b); }},
      {"getTime", fixed(8), [](C c, U n, void* v, B b) { return c->getTime(n, v, b); }},
      {"getDate", fixed(8), [](C c, U n, void* v, B b) { return c->getDate(n, v, b); }},
      {"getBytes", [](C c, U n) { return std::size_t{ColumnLength(c, n)}; },
       [](C c, U n, void* v, B b) { return c->getBytes(n, v, b); }},
      {"getBlobSize", fixed(4),
       [](C c, U n, void* v, B b) { return c->getBlobSize(n, static_cast<std::uint32_t*>(v), b); }},
      {"getBlob", fixed(16), [](C c, U n, void* v, B b) { return c->getBlob(n, v, b, 16); }},
  };
  return getters;
}

// The column description calls, each with a guarded output of its own width.
struct Describer {
  const char* name;
  // Total bytes of output the call may write, including both values where a call has two outputs.
  std::size_t width;
  std::function<SQLResult(ISQLCursor*, std::uint16_t, void*)> call;
};

const std::vector<Describer>& Describers() {
  using C = ISQLCursor*;
  using U = std::uint16_t;
  static const std::vector<Describer> describers = {
      {"getColumnNameLength", 2,
       [](C c, U n, void* v) { return c->getColumnNameLength(n, static_cast<U*>(v)); }},
      {"getColumnName", 256,
       [](C c, U n, void* v) { return c->getColumnName(n, static_cast<char*>(v)); }},
      {"getColumnType", 4,
       [](C c, U n, void* v) {
         auto* t = static_cast<U*>(v);
         // Both 16-bit outputs share one 4-byte buffer, the first in bytes 0 and 1, the second in
         // bytes 2 and 3. With a null `v` both pointers must be null, since null plus one element
         // is not a valid pointer to pass.
         return c->getColumnType(n, t, v ? t + 1 : nullptr);
       }},
      {"getColumnLength", 4,
       [](C c, U n, void* v) { return c->getColumnLength(n, static_cast<std::uint32_t*>(v)); }},
      {"getColumnPrecision", 2,
       [](C c, U n, void* v) { return c->getColumnPrecision(n, static_cast<std::int16_t*>(v)); }},
      {"getColumnScale", 2,
       [](C c, U n, void* v) { return c->getColumnScale(n, static_cast<std::int16_t*>(v)); }},
      {"isNullable", 4,
       [](C c, U n, void* v) { return c->isNullable(n, static_cast<std::int32_t*>(v)); }},
      {"isAutoIncrement", 4,
       [](C c, U n, void* v) { return c->isAutoIncrement(n, static_cast<std::int32_t*>(v)); }},
      {"isReadOnly", 4,
       [](C c, U n, void* v) { return c->isReadOnly(n, static_cast<std::int32_t*>(v)); }},
      {"isSearchable", 4,
       [](C c, U n, void* v) { return c->isSearchable(n, static_cast<std::int32_t*>(v)); }},
      {"isBlobSizeExact", 4,
       [](C c, U n, void* v) { return c->isBlobSizeExact(n, static_cast<std::int32_t*>(v)); }},
  };
  return describers;
}

// Two rows with a column of every kind the getters convert, and a null.
constexpr const char* kSampleQuery =
    "select 1::int2 as s, 2::int4 as l, 3::int8 as b, 1.5::float8 as d,"
    " 12.34::numeric(10,2) as n, 'txt'::varchar(10) as v, E'a''b\\\\c' as t,"
    " '\\x00ff'::bytea as y, date '2003-05-17' as dt, time '12:30:45' as tm,"
    " timestamp '2003-05-17 12:30:45' as ts, true as f, 7::money as m, null::int4 as z"
    " from generate_series(1, 2)";

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. If the call fails
// without writing, the count is 0 and the callers' loops from 1 to count do not run, but the test
// has already been marked as failed.
std::uint16_t ColumnCount(ISQLCursor* cursor) {
  std::uint16_t count = 0;
  EXPECT_EQ(cursor->getColumnCount(&count), SQL_SUCCESS);
  return count;
}

// Calls every getter on `column` and expects each to fail without writing.
void ExpectEveryGetterRefuses(ISQLCursor* cursor, std::uint16_t column, const char* state) {
  for (const Getter& g : Getters()) {
    // A fixed 16 bytes instead of the getter's width, because a column out of range has no length
    // to ask for. A larger write would run on into the back guard, which Untouched also scans.
    GuardedBuffer value(16);
    // Starts at -7 and not 0, because 0 is what a successful read of a value that is not null
    // stores; a getter that wrote the flag before refusing would otherwise look correct.
    std::int32_t blank = -7;
    SQLResult rc = g.call(cursor, column, value.data(), &blank);
    EXPECT_NE(rc, SQL_SUCCESS) << g.name << " column " << column << " " << state;
    EXPECT_TRUE(value.Untouched()) << g.name << " column " << column << " " << state;
    EXPECT_EQ(blank, -7) << g.name << " column " << column << " " << state;
    EXPECT_FALSE(ErrorText(cursor).empty()) << g.name << " column " << column << " " << state;
  }
}

TEST(HostileCalls, ColumnNumbersOutOfRangeAreRefusedWithoutWriting) {
  auto conn = ConnectSuper();
  auto cursor = Query(conn.get(), kSampleQuery);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  const std::uint16_t count = ColumnCount(cursor.get());
  // Columns count from 1, so 0 is just below the range, count + 1 just above it (15 for the 14
  // columns of the sample query) and 65535 is the largest number the type can hold. The cast is
  // needed because count + 1 is computed as an int.
  for (std::uint16_t column : {std::uint16_t{0}, std::uint16_t(count + 1), std::uint16_t{65535}}) {
    ExpectEveryGetterRefuses(cursor.get(), column, "on a row");
    for (const Describer& d : Describers()) {
      GuardedBuffer out(d.width);
      EXPECT_NE(d.call(cursor.get(), column, out.data()), SQL_SUCCESS) << d.name << " " << column;
      EXPECT_TRUE(out.Untouched()) << d.name << " " << column;
    }
  }
  // Relies on 65535 being last in the list above: the most recent error must name the column that
  // was asked for.
  EXPECT_THAT(ErrorText(cursor.get()), HasSubstr("65535"));
}

TEST(HostileCalls, NullOutputsAreRefused) {
  auto conn = ConnectSuper();
  auto cursor = Query(conn.get(), kSampleQuery);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  const std::uint16_t count = ColumnCount(cursor.get());
  for (std::uint16_t column = 1; column <= count; ++column) {
    for (const Getter& g : Getters()) {
      std::int32_t blank = 0;
      // The width is asked for before the null calls, so the getter gets a buffer of the right
      // size when only the blank flag is null.
      GuardedBuffer value(g.width(cursor.get(), column));
      EXPECT_NE(g.call(cursor.get(), column, nullptr, &blank), SQL_SUCCESS) << g.name << column;
      // Here the value pointer is good and only the flag is null. The getter has to check both
      // before it stores anything, or the Untouched check below fails.
      EXPECT_NE(g.call(cursor.get(), column, value.data(), nullptr), SQL_SUCCESS) << g.name;
      EXPECT_TRUE(value.Untouched()) << g.name << " column " << column;
    }
    for (const Describer& d : Describers()) {
      EXPECT_NE(d.call(cursor.get(), column, nullptr), SQL_SUCCESS) << d.name << column;
    }
  }
  // These calls take no column number, so they are tested once, outside the loop.
  EXPECT_NE(cursor->getColumnCount(nullptr), SQL_SUCCESS);
  EXPECT_NE(cursor->getErrorMessageLen(nullptr), SQL_SUCCESS);
  EXPECT_NE(cursor->getErrorMessage(nullptr), SQL_SUCCESS);
  // The cursor still reads after all that.
  EXPECT_EQ(ValueText(cursor.get(), 2), "2");
}

// Every getter on every column, whatever the column's type: a conversion
// that does not apply fails, none writes past the width the host gave.
TEST(HostileCalls, EveryGetterOnEveryColumnStaysInItsBuffer) {
  auto conn = ConnectSuper();
  auto cursor = Query(conn.get(), kSampleQuery);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  const std::uint16_t count = ColumnCount(cursor.get());
  int refused = 0;
  for (std::uint16_t column = 1; column <= count; ++column) {
    for (const Getter& g : Getters()) {
      GuardedBuffer value(g.width(cursor.get(), column));
      std::int32_t blank = 0;
      // The code is only counted, not checked for each pair, because the table does not say which
      // conversions apply to which column type.
      SQLResult rc = g.call(cursor.get(), column, value.data(), &blank);
      // GuardsIntact and not Untouched, since a conversion that does apply is free to fill the
      // buffer.
      EXPECT_TRUE(value.GuardsIntact()) << g.name << " on column " << column;
      if (rc != SQL_SUCCESS) ++refused;
    }
  }
  EXPECT_GT(refused, 0);  // the blob getters on plain values at least
  EXPECT_EQ(ValueText(cursor.get(), 1), "1");
}

// Before the first row there is nothing to read; after the last, the cursor
// stays on the last row, so the getters read that row and nothing beyond it.
TEST(HostileCalls, GettersBeforeTheFirstRowRefuseAndAfterTheLastReadTheLast) {
  auto conn = ConnectSuper();
  auto cursor = Query(conn.get(), kSampleQuery);
  // The columns are already known before the first row is fetched, so the count can be read here
  // while the getters must still refuse.
  const std::uint16_t count = ColumnCount(cursor.get());
  for (std::uint16_t column = 1; column <= count; ++column) {
    ExpectEveryGetterRefuses(cursor.get(), column, "before next");
  }
  // The sample query returns two rows, so the second call to next lands on the last one.
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  std::vector<std::string> last;
  for (std::uint16_t column = 1; column <= count; ++column) {
    last.push_back(ValueText(cursor.get(), column));
  }
  // Asked twice, because reaching the end must be a lasting state: a further call reports the end
  // again and does not move the cursor.
  EXPECT_EQ(cursor->next(), DBXERR_EOF);
  EXPECT_EQ(cursor->next(), DBXERR_EOF);
  for (std::uint16_t column = 1; column <= count; ++column) {
    // Columns count from 1 and the vector from 0, hence the - 1.
    EXPECT_EQ(ValueText(cursor.get(), column), last[column - 1]) << "column " << column;
    for (const Getter& g : Getters()) {
      GuardedBuffer value(g.width(cursor.get(), column));
      std::int32_t blank = 0;
      g.call(cursor.get(), column, value.data(), &blank);
      EXPECT_TRUE(value.GuardsIntact()) << g.name << " after the last row, column " << column;
    }
  }

  // Column 1 exists here, so the refusal has to come from the missing row and not from the range
  // check on the column number.
  auto empty = Query(conn.get(), "select 1 as a where false");
  EXPECT_EQ(empty->next(), DBXERR_EOF);
  ExpectEveryGetterRefuses(empty.get(), 1, "on an empty result");
}

TEST(HostileCalls, CursorOutlivesTheConnectionTheHostReleased) {
  // Both holders are declared outside the inner block, so only `conn` is released at its end. The
  // cursor and the command must themselves keep alive whatever they need of the connection.
  Held<ISQLCursor> cursor;
  Held<ISQLCommand> command;
  {
    auto conn = ConnectSuper();
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
    ASSERT_EQ(command->executeImmediate("select g from generate_series(1, 3) g", cursor.Out()),
              SQL_SUCCESS);
  }  // the host's last reference to the connection goes here
  std::vector<std::string> values;
  while (cursor->next() == SQL_SUCCESS) values.push_back(ValueText(cursor.get(), 1));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3"}));
  // Releases the first cursor before the command runs again. The statement below then needs a
  // working session although the host holds no connection any more, only the command.
  cursor.reset();
  Held<ISQLCursor> again;
  EXPECT_EQ(command->executeImmediate("select 42", again.Out()), SQL_SUCCESS)
      << ErrorText(command.get());
  // The check above is an EXPECT and lets the test run on, so this ASSERT stops it before an empty
  // holder is dereferenced.
  ASSERT_TRUE(again);
  ASSERT_EQ(again->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(again.get(), 1), "42");
}

TEST(HostileCalls, ObjectsOfADisconnectedConnectionFailCleanly) {
  auto conn = ConnectSuper();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLMetaData> meta;
  ASSERT_EQ(conn->getSQLMetaData(meta.Out()), SQL_SUCCESS);
  // No row is fetched before the disconnect, so the first call to next comes after it and can only
  // succeed from rows the client already holds.
  auto cursor = Query(conn.get(), "select 'kept' as k");
  ASSERT_EQ(conn->disconnect(), SQL_SUCCESS);

  // The rows already received stay readable; nothing that needs the server
  // may report success.
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(cursor.get(), 1), "kept");
  // Shared by the two failing calls below; a call that fails must not leave a cursor in it.
  Held<ISQLCursor> none;
  EXPECT_NE(command->executeImmediate("select 1", none.Out()), SQL_SUCCESS);
  EXPECT_FALSE(none);
  EXPECT_FALSE(ErrorText(command.get()).empty());
  EXPECT_NE(meta->getTables("%", maskAny, none.Out()), SQL_SUCCESS);
  EXPECT_NE(conn->beginTransaction(1), SQL_SUCCESS);
  EXPECT_NE(conn->commit(1), SQL_SUCCESS);
  EXPECT_EQ(conn->disconnect(), SQL_SUCCESS);  // twice is harmless

  // The same connection object is used again, so disconnect must leave it in a state from which
  // connect works.
  ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""), SQL_SUCCESS)
      << ErrorText(conn.get());
  EXPECT_EQ(Scalar(conn.get(), "select 'back'"), "back");
}

TEST(HostileCalls, NullArgumentsToFactoriesAndTextsReturnACode) {
  ISQLDriver** noDriver = nullptr;
  // There is no place to store a driver, so the entry point has to report that and not write
  // through the null pointer.
  EXPECT_NE(DriverEntry()(nullptr, nullptr, noDriver), SQL_SUCCESS);
  auto driver = NewDriver();
  EXPECT_NE(driver->getSQLConnection(nullptr), SQL_SUCCESS);

  // This connection never connects, so the calls on it run without any session behind them.
  auto idle = NewConnection();
  EXPECT_NE(idle->connect(nullptr, nullptr, nullptr), SQL_SUCCESS);
  EXPECT_FALSE(ErrorText(idle.get()).empty());
  Held<ISQLCommand> idleCommand;
  // Either outcome is accepted: the factory may refuse without a session, or hand out a command,
  // which must then fail as soon as it is run.
  if (idle->getSQLCommand(idleCommand.Out()) == SQL_SUCCESS && idleCommand) {
    Held<ISQLCursor> none;
    EXPECT_NE(idleCommand->executeImmediate("select 1", none.Out()), SQL_SUCCESS);
  }

  auto conn = ConnectSuper();
  EXPECT_NE(conn->getSQLCommand(nullptr), SQL_SUCCESS);
  EXPECT_NE(conn->getSQLMetaData(nullptr), SQL_SUCCESS);
  EXPECT_NE(conn->getErrorMessageLen(nullptr), SQL_SUCCESS);
  EXPECT_NE(conn->getErrorMessage(nullptr), SQL_SUCCESS);

  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  EXPECT_NE(command->executeImmediate(nullptr, cursor.Out()), SQL_SUCCESS);
  EXPECT_FALSE(cursor);
  EXPECT_NE(command->execute(nullptr), SQL_SUCCESS);
  EXPECT_NE(command->getRowsAffected(nullptr), SQL_SUCCESS);
  EXPECT_NE(command->getParameter(1, 0, nullptr, 0, nullptr), SQL_SUCCESS);
  EXPECT_NE(command->getErrorMessage(nullptr), SQL_SUCCESS);
  command->executeImmediate("select 1", nullptr);  // any code; the next call still works
  EXPECT_EQ(Scalar(conn.get(), "select 'still'"), "still");

  Held<ISQLMetaData> meta;
  ASSERT_EQ(conn->getSQLMetaData(meta.Out()), SQL_SUCCESS);
  // The return codes are ignored on purpose of range: kinds from -1 to 9 are passed with a null
  // output, and the call only has to come back.
  for (std::int32_t kind = -1; kind <= 9; ++kind) meta->getObjectList(kind, nullptr);
  EXPECT_NE(meta->getTables("x", maskAny, nullptr), SQL_SUCCESS);
  EXPECT_NE(meta->getColumns("x", nullptr, maskAny, nullptr), SQL_SUCCESS);
  EXPECT_NE(meta->getErrorMessageLen(nullptr), SQL_SUCCESS);
  Held<ISQLCursor> list;
  // A null pattern is treated differently from a null output: it is a valid argument, and each of
  // these five calls must succeed with it.
  EXPECT_EQ(meta->getTables(nullptr, maskAny, list.Out()), SQL_SUCCESS) << ErrorText(meta.get());
  EXPECT_EQ(meta->getColumns(nullptr, nullptr, maskAny, list.Out()), SQL_SUCCESS);
  EXPECT_EQ(meta->getProcedures(nullptr, maskAny, list.Out()), SQL_SUCCESS);
  EXPECT_EQ(meta->getProcedureParams(nullptr, nullptr, list.Out()), SQL_SUCCESS);
  EXPECT_EQ(meta->getIndices(nullptr, maskAny, list.Out()), SQL_SUCCESS);
}

// Every option number each object could be asked for, with a 16-character
// text buffer, null outputs and a null value to set.
TEST(HostileCalls, OptionsStayInTheirBuffers) {
  auto conn = ConnectSuper();
  auto driver = NewDriver();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLMetaData> meta;
  ASSERT_EQ(conn->getSQLMetaData(meta.Out()), SQL_SUCCESS);
  auto cursor = Query(conn.get(), "select 1");

  using Get = std::function<SQLResult(std::int32_t, void*, std::int16_t, std::int16_t*)>;
  // Wrapping each GetOption in one function type lets a single loop cover five interfaces. The
  // lambdas capture the holders by reference, so those must be declared earlier and outlive this
  // vector.
  const std::vector<std::pair<const char*, Get>> objects = {
      {"driver", [&](auto o, auto v, auto m, auto l) { return driver->GetOption(o, v, m, l); }},
      {"connection", [&](auto o, auto v, auto m, auto l) { return conn->GetOption(o, v, m, l); }},
      {"command", [&](auto o, auto v, auto m, auto l) { return command->GetOption(o, v, m, l); }},
      {"metadata", [&](auto o, auto v, auto m, auto l) { return meta->GetOption(o, v, m, l); }},
      {"cursor", [&](auto o, auto v, auto m, auto l) { return cursor->GetOption(o, v, m, l); }},
  };
  constexpr std::int16_t kMax = 16;
  // With 0 to 70 added below, this makes 74 option numbers, the three here being values at or
  // beyond the edges of the 16-bit ranges.
  std::vector<std::int32_t> options = {-1, 32767, 65535};
  for (std::int32_t o = 0; o <= 70; ++o) options.push_back(o);
  for (const auto& [name, get] : objects) {
    for (std::int32_t option : options) {
      // One byte more than the length passed in, so 16 characters plus a NUL are allowed and an
      // 18th byte already hits the guard.
      GuardedBuffer value(kMax + 1);
      std::int16_t length = 0;
      get(option, value.data(), kMax, &length);
      EXPECT_TRUE(value.GuardsIntact()) << name << " GetOption " << option;
      // A second buffer, so that damage done by the call with a null length is not mixed up with
      // the result of the first call.
      GuardedBuffer unused(kMax + 1);
      get(option, nullptr, kMax, &length);
      get(option, unused.data(), kMax, nullptr);
      EXPECT_TRUE(unused.GuardsIntact()) << name << " GetOption " << option;
    }
  }
  for (std::int32_t option : options) {
    if (option == 64) continue;  // fetch in chunks: a row count, tested elsewhere
    // The codes are not checked, since an object may accept or refuse any of these numbers; the
    // query after the loop shows that the session still works.
    driver->SetOption(option, 0);
    command->SetOption(option, 0);
    meta->SetOption(option, 0);
    cursor->SetOption(option, 0);
  }
  EXPECT_EQ(Scalar(conn.get(), "select 'alive'"), "alive");
}

TEST(HostileCalls, CallsOutOfOrderOnACommand) {
  auto conn = ConnectSuper();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  std::uint32_t rows = 12345;
  EXPECT_EQ(command->getRowsAffected(&rows), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  // Nothing prepared: whatever the code, no cursor appears from nothing.
  SQLResult rc = command->execute(cursor.Out());
  // Success is allowed only if no cursor comes with it.
  if (rc == SQL_SUCCESS) {
    EXPECT_FALSE(cursor);
  }
  // An own holder, so that a cursor from getNextCursor cannot be confused with one from execute.
  Held<ISQLCursor> next;
  command->getNextCursor(next.Out());
  EXPECT_FALSE(next);
  EXPECT_EQ(command->close(), SQL_SUCCESS);
  EXPECT_EQ(command->close(), SQL_SUCCESS);
  // After a close the command is usable again.
  ASSERT_EQ(command->prepare("select 5", 0), SQL_SUCCESS);
  ASSERT_EQ(command->execute(cursor.Out()), SQL_SUCCESS) << ErrorText(command.get());
  ASSERT_TRUE(cursor);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(cursor.get(), 1), "5");
}

TEST(HostileCalls, MegabyteStatementRunsAndItsValueStaysInTheBuffer) {
  auto conn = ConnectSuper();
  const std::string payload(kHugeText, 'x');
  auto cursor = Query(conn.get(), "select '" + payload + "'::text as big");
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  const std::uint32_t length = ColumnLength(cursor.get(), 1);
  // Sized from the length the driver reported and not from the payload, as a host would do it,
  // plus one byte for the NUL.
  GuardedBuffer value(length + 1);
  // Starts at 1 so that the 0 expected below proves getString wrote the flag.
  std::int32_t blank = 1;
  ASSERT_EQ(cursor->getString(1, value.data(), &blank), SQL_SUCCESS) << ErrorText(cursor.get());
  EXPECT_TRUE(value.GuardsIntact());
  EXPECT_EQ(blank, 0);
  const char* text = static_cast<const char*>(value.data());
  // Holds for a whole value and for a shortened one: the text must be a prefix of the payload.
  EXPECT_EQ(std::string(text), payload.substr(0, std::strlen(text)));
  // The driver may report less than the full size, but must then fill exactly that much. A
  // reported length of 1000 would require 1000 characters, and one above 1,048,576 the whole
  // payload.
  EXPECT_EQ(std::strlen(text), std::min<std::size_t>(length, kHugeText));
}

// A server error that quotes a megabyte value: the error text the host
// receives is cut to what getErrorMessageLen can report, and getErrorMessage
// writes no more than that and its NUL.
TEST(HostileCalls, MegabyteErrorTextStaysInTheReportedLength) {
  auto conn = ConnectSuper();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  const std::string sql = "select '" + std::string(kHugeText, 'y') + "'::int";
  Held<ISQLCursor> cursor;
  ASSERT_NE(command->executeImmediate(sql.c_str(), cursor.Out()), SQL_SUCCESS);
  std::uint16_t len = 0;
  ASSERT_EQ(command->getErrorMessageLen(&len), SQL_SUCCESS);
  // The length is 16 bits wide, at most 65,535, while the message quotes more than a million
  // characters. The lower bound makes sure the text is cut near that limit and not to a short
  // excerpt.
  EXPECT_GT(len, 60000);
  // At the largest length, 65,535, the sum is 65,536 and does not wrap, because it is computed in
  // a wider type than the 16-bit `len`.
  GuardedBuffer text(len + 1u);
  ASSERT_EQ(command->getErrorMessage(static_cast<char*>(text.data())), SQL_SUCCESS);
  EXPECT_TRUE(text.GuardsIntact());
  // This phrase stands ahead of the quoted value in the server's message, so it survives when the
  // end is cut off.
  EXPECT_THAT(std::string(static_cast<char*>(text.data())), HasSubstr("invalid input syntax"));
}

TEST(HostileCalls, MegabyteMetadataPatternsReturnACode) {
  auto conn = ConnectSuper();
  Held<ISQLMetaData> meta;
  ASSERT_EQ(conn->getSQLMetaData(meta.Out()), SQL_SUCCESS);
  const std::string big(kHugeText, 'p');
  // Points into `big`, which must stay alive and unchanged while the calls below use it.
  const char* p = big.c_str();
  const std::vector<std::pair<const char*, std::function<SQLResult(ISQLCursor**)>>> calls = {
      {"getTables", [&](ISQLCursor** c) { return meta->getTables(p, maskAny, c); }},
      {"getProcedures", [&](ISQLCursor** c) { return meta->getProcedures(p, maskAny, c); }},
      {"getColumns", [&](ISQLCursor** c) { return meta->getColumns(p, p, maskAny, c); }},
      {"getProcedureParams", [&](ISQLCursor** c) { return meta->getProcedureParams(p, p, c); }},
      {"getIndices", [&](ISQLCursor** c) { return meta->getIndices(p, maskAny, c); }},
  };
  for (const auto& [name, call] : calls) {
    Held<ISQLCursor> cursor;
    // Two outcomes are valid: success, with no cursor or one without rows, or a failure that comes
    // with an error text.
    if (call(cursor.Out()) == SQL_SUCCESS) {
      if (cursor) {
        EXPECT_NE(cursor->next(), SQL_SUCCESS) << name << ": no object has that name";
      }
    } else {
      EXPECT_FALSE(ErrorText(meta.get()).empty()) << name;
    }
  }
  EXPECT_EQ(Scalar(conn.get(), "select 'alive'"), "alive");
}

// Quotes and backslashes in patterns are literal characters of a name: they
// find the table that has them and no other.
TEST(HostileCalls, QuotesAndBackslashesInPatternsMatchOnlyThemselves) {
  auto conn = ConnectSuper();
  // The raw string keeps the backslash as it is, so the table is named q'x\y, with one quote and
  // one backslash.
  Execute(conn.get(), R"(create temp table "q'x\y" (a int))");
  Execute(conn.get(), "create temp table hostile_plain (a int)");
  Held<ISQLMetaData> meta;
  ASSERT_EQ(conn->getSQLMetaData(meta.Out()), SQL_SUCCESS);
  // Each pattern is paired with the number of tables it must find. The first holds two
  // backslashes, which as an escape pair stand for the single one in the name; q'x% reaches the
  // same table by wildcard. The last three would change the query if a quote in them ended the
  // literal; taken as names they match nothing.
  const std::vector<std::pair<std::string, int>> cases = {
      {R"(q'x\\y)", 1},  // a backslash escapes in a pattern, as in LIKE
      {"q'x%", 1},
      {"x' or '1'='1", 0},
      {R"(x\' or 1=1 --)", 0},
      {"'; drop table hostile_plain; --", 0},
  };
  for (const auto& [pattern, expected] : cases) {
    Held<ISQLCursor> cursor;
    ASSERT_EQ(meta->getTables(pattern.c_str(), maskAny, cursor.Out()), SQL_SUCCESS)
        << pattern << ": " << ErrorText(meta.get());
    EXPECT_EQ(static_cast<int>(ReadAll(cursor.get()).size()), expected) << pattern;
  }
  // Counting the rows fails if the table is gone, so the 0 shows that it still exists and that the
  // drop in the last pattern was never run.
  EXPECT_EQ(Scalar(conn.get(), "select count(*) from hostile_plain"), "0");
}

// Every byte from 1 to 255 in a statement and in a connect argument: the
// server refuses what is not valid in its encoding, and the driver returns
// that as an error.
TEST(HostileCalls, BinaryBytesInTextsReturnACode) {
  std::string bytes;
  // Starts at 1 because a zero byte would end the C string early. The counter is an int, since an
  // 8-bit one could never reach 256 and the loop would not end.
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  auto conn = ConnectSuper();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  // The bytes include the quote character, 39, which closes the literal early, so what follows it
  // is read as SQL and not as text.
  const std::string sql = "select '" + bytes + "'";
  EXPECT_NE(command->executeImmediate(sql.c_str(), cursor.Out()), SQL_SUCCESS);
  EXPECT_FALSE(ErrorText(command.get()).empty());
  // The refused statement must not cost the session: the same connection still answers.
  EXPECT_EQ(Scalar(conn.get(), "select 'alive'"), "alive");

  auto other = NewConnection();
  // The bytes follow a valid server name, so the text starts out correct and only its tail is
  // wrong.
  const std::string server = Env().ServerName() + bytes;
  EXPECT_NE(other->connect(server.c_str(), bytes.c_str(), bytes.c_str()), SQL_SUCCESS);
  EXPECT_FALSE(ErrorText(other.get()).empty());
}

}  // namespace
}  // namespace bwk::test
