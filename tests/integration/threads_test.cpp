// Threads: a host gives each of its threads a connection of its own and
// uses them all at once, and several threads may make the process's very
// first connection together (each test runs in a process of its own, so the
// first connect here is the one that loads the client library).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

constexpr int kThreads = 8;
constexpr int kQueriesPerThread = 200;

// Holds every thread at the line until all have arrived, so that the calls
// after it start together.
class StartLine {
 public:
  explicit StartLine(int threads) : waiting_(threads) {}
  void Arrive() {
    waiting_.fetch_sub(1);
    while (waiting_.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> waiting_;
};

// What one thread saw: the connect's code and the values it read back.
struct ThreadResult {
  SQLResult connected = SQL_ERROR;
  std::string error;
  int right = 0;
};

void ConnectAndQuery(int id, StartLine& line, ThreadResult& out) {
  Held<ISQLDriver> driver;
  Held<ISQLConnection> conn;
  line.Arrive();
  if (DriverEntry()(nullptr, nullptr, driver.Out()) != SQL_SUCCESS ||
      driver->getSQLConnection(conn.Out()) != SQL_SUCCESS) {
    out.error = "no driver or connection";
    return;
  }
  out.connected = conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), "");
  if (out.connected != SQL_SUCCESS) {
    out.error = ErrorText(conn.get());
    return;
  }
  try {
    for (int i = 0; i < kQueriesPerThread; ++i) {
      const std::string expected = std::to_string(id * 100000 + i);
      auto cursor = Query(conn.get(), "select " + expected + "::int4 as v, 'thread' as t");
      if (cursor->next() == SQL_SUCCESS && ValueText(cursor.get(), 1) == expected) ++out.right;
    }
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  conn->disconnect();
}

TEST(Threads, FirstConnectRacedAndConnectionsUsedAtOnce) {
  StartLine line(kThreads);
  std::vector<ThreadResult> results(kThreads);
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) {
    threads.emplace_back(ConnectAndQuery, id, std::ref(line), std::ref(results[id]));
  }
  for (std::thread& t : threads) t.join();
  for (int id = 0; id < kThreads; ++id) {
    EXPECT_EQ(results[id].connected, SQL_SUCCESS) << "thread " << id << ": " << results[id].error;
    EXPECT_EQ(results[id].right, kQueriesPerThread) << "thread " << id << ": " << results[id].error;
  }
}

}  // namespace
}  // namespace bwk::test
