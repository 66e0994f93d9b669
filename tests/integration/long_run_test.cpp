// A long run on one connection: statements run and cursors created and
// released over and over. Resident memory, the process's open descriptors
// (handles, on Windows) and the session's server-side cursors and prepared
// statements must not grow. The count is reduced for the test suite;
// BWK_LONG_RUN_QUERIES sets it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/process_stats.h"

namespace bwk::test {
namespace {

constexpr long kDefaultQueries = 20000;
constexpr long kWarmUp = 2000;
constexpr long kMaxGrowthBytes = 8l << 20;

long Queries() {
  const char* text = std::getenv("BWK_LONG_RUN_QUERIES");
  return text && *text ? std::atol(text) : kDefaultQueries;
}

long ResidentBytes() {
  return ResidentKilobytes() * 1024;
}

// The session's cursors and prepared statements on the server.
std::string ServerSideObjects(ISQLConnection* conn) {
  return Scalar(conn,
                "select (select count(*) from pg_cursors) || '/' ||"
                " (select count(*) from pg_prepared_statements)");
}

void RunOnce(ISQLConnection* conn, ISQLCommand* command, long i) {
  Held<ISQLCursor> cursor;
  const std::string sql =
      "select g, 'row ' || g, " + std::to_string(i) + "::int8 from generate_series(1, 3) g";
  ASSERT_EQ(command->executeImmediate(sql.c_str(), cursor.Out()), SQL_SUCCESS)
      << ErrorText(command);
  int rows = 0;
  while (cursor->next() == SQL_SUCCESS) ++rows;
  ASSERT_EQ(rows, 3);
  (void)conn;
}

TEST(LongRun, MemoryDescriptorsAndServerObjectsStayFlat) {
  auto conn = ConnectSuper();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  const long total = Queries();
  const std::string objectsBefore = ServerSideObjects(conn.get());
  for (long i = 0; i < kWarmUp; ++i) ASSERT_NO_FATAL_FAILURE(RunOnce(conn.get(), command.get(), i));
  const long rssStart = ResidentBytes();
  const long handlesStart = OpenHandleCount();
  ASSERT_GT(handlesStart, 0) << "the process's open descriptors could not be counted";
  for (long i = kWarmUp; i < total; ++i) {
    ASSERT_NO_FATAL_FAILURE(RunOnce(conn.get(), command.get(), i));
  }
  const long rssEnd = ResidentBytes();
  std::printf("long run: %ld queries, resident %ld KiB after warm-up, %ld KiB at the end\n", total,
              rssStart / 1024, rssEnd / 1024);
  RecordProperty("resident_start_kib", std::to_string(rssStart / 1024));
  RecordProperty("resident_end_kib", std::to_string(rssEnd / 1024));
  EXPECT_EQ(OpenHandleCount(), handlesStart);
  EXPECT_EQ(ServerSideObjects(conn.get()), objectsBefore);
  // The sanitizer's quarantine holds freed memory back by design; its leak
  // check at exit stands in for the resident figure.
  if (kResidentSizeMeaningful) {
    EXPECT_LT(rssEnd - rssStart, kMaxGrowthBytes);
  }
}

}  // namespace
}  // namespace bwk::test
