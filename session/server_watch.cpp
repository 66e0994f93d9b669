#include "session/server_watch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "port/platform.h"
#include "session/connection_keywords.h"

namespace bwk {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t Ticks(Clock::time_point t) {
  return t.time_since_epoch().count();
}

Clock::time_point TimeOf(std::int64_t ticks) {
  return Clock::time_point(Clock::duration(ticks));
}

// The connection's connect timeout in whole seconds, as the client library
// reads it; 0 or less when it waits for ever.
int ConnectTimeoutOf(const PQconninfoOption* options) {
  const PQconninfoOption* timeout = FindConnectionOption(options, "connect_timeout");
  return timeout && timeout->val ? std::atoi(timeout->val) : 0;
}

}  // namespace

// The watch's thread and the connections it watches. One for the process;
// its thread runs only while it watches something, so that no thread of the
// driver's is left running when a host unloads the driver.
class ServerWatch {
 public:
  void Start(const std::shared_ptr<WatchedConnection>& connection);
  void Stop(const std::shared_ptr<WatchedConnection>& connection);

 private:
  void Run();
  // The waits due for a check now, with the mark of the wait each had.
  std::vector<std::pair<std::shared_ptr<WatchedConnection>, std::int64_t>> DueChecks();
  static bool ServerAnswers(const WatchedConnection& connection);

  // Held by Start and Stop for their whole length, the thread's join
  // included, so that a start never meets a thread that is ending.
  std::mutex lifecycle_;
  // Guards everything below, and each connection's membership: a socket
  // is shut only under it, after checking that its owner still has it
  // watched.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<WatchedConnection>> watched_;
  bool stop_ = false;
  std::thread thread_;
  // The reference to the driver's own module that the thread holds while
  // it runs: a host that unloads the driver with a connection still open
  // leaves the module in place for the thread instead of pulling its code
  // away.
  platform::LibraryHandle heldModule_ = nullptr;
};

void ServerWatch::Start(const std::shared_ptr<WatchedConnection>& connection) {
  std::lock_guard<std::mutex> life(lifecycle_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    watched_.push_back(connection);
  }
  if (thread_.joinable()) return;
  stop_ = false;
  heldModule_ = platform::HoldThisLibrary();
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    platform::ReleaseThisLibrary(heldModule_);
    heldModule_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    watched_.pop_back();
    throw;
  }
}

void ServerWatch::Stop(const std::shared_ptr<WatchedConnection>& connection) {
  std::lock_guard<std::mutex> life(lifecycle_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    watched_.erase(std::remove(watched_.begin(), watched_.end(), connection), watched_.end());
    if (!watched_.empty()) return;
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The caller runs the driver's code, so the host holds a reference of
  // its own: this one is never the last.
  platform::ReleaseThisLibrary(heldModule_);
  heldModule_ = nullptr;
}

std::vector<std::pair<std::shared_ptr<WatchedConnection>, std::int64_t>> ServerWatch::DueChecks() {
  std::vector<std::pair<std::shared_ptr<WatchedConnection>, std::int64_t>> due;
  const Clock::time_point now = Clock::now();
  for (const auto& c : watched_) {
    const std::int64_t since = c->waitSince_.load();
    if (since == 0) continue;
    if (c->checkedWait_ != since) {
      c->checkedWait_ = since;
      c->nextCheck_ = TimeOf(since) + c->interval_;
    }
    if (now >= c->nextCheck_) due.emplace_back(c, since);
  }
  return due;
}

bool ServerWatch::ServerAnswers(const WatchedConnection& connection) {
  std::vector<const char*> keys, values;
  for (std::size_t i = 0; i < connection.keys_.size(); ++i) {
    keys.push_back(connection.keys_[i].c_str());
    values.push_back(connection.values_[i].c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // A server that refuses the login, is starting or is full still
  // answered; only silence counts, never a check that could not be made.
  return Libpq.PQpingParams(keys.data(), values.data(), 0) != PQPING_NO_RESPONSE;
}

void ServerWatch::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; });
    if (stop_) break;
    const auto due = DueChecks();
    if (due.empty()) continue;
    lock.unlock();
    std::vector<bool> answers;
    for (const auto& [connection, since] : due) answers.push_back(ServerAnswers(*connection));
    lock.lock();
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < due.size(); ++i) {
      WatchedConnection& c = *due[i].first;
      c.nextCheck_ = now + c.interval_;
      const bool stillWatched =
          std::find(watched_.begin(), watched_.end(), due[i].first) != watched_.end();
      // The same wait still on, and its server silent: end it.
      if (!answers[i] && stillWatched && c.waitSince_.load() == due[i].second) {
        c.cutOff_ = true;
        platform::ShutdownSocket(c.socket_);
      }
    }
  }
}

namespace {

ServerWatch& TheWatch() {
  // Never destroyed: a host may leave connections open at exit, and the
  // thread must not meet a destroyed watch.
  static ServerWatch* watch = new ServerWatch;
  return *watch;
}

}  // namespace

WatchedConnection::WatchedConnection(PGconn* conn, std::chrono::seconds interval)
    : socket_(Libpq.PQsocket(conn)), interval_(interval) {
  std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
      Libpq.PQconninfo ? Libpq.PQconninfo(conn) : nullptr, Libpq.PQconninfoFree);
  const int timeout = ConnectTimeoutOf(options.get());
  // A check never waits for ever, even for a host that lets its connects.
  const int checkTimeout = timeout > 0 ? timeout : 10;
  auto add = [&](const char* key, const char* value) {
    if (!value || (options && !FindConnectionOption(options.get(), key))) return;
    keys_.emplace_back(key);
    values_.emplace_back(value);
  };
  // The server this connection reached, not the list it came from, so
  // that another host of the list answering says nothing of this one.
  add("host", Libpq.PQhost(conn));
  add("port", Libpq.PQport(conn));
  add("user", Libpq.PQuser(conn));
  add("dbname", Libpq.PQdb(conn));
  const std::string seconds = std::to_string(checkTimeout);
  add("connect_timeout", seconds.c_str());
  // Any server answers a check, a standby too; and a plain startup is the
  // cheapest that proves the server's process runs.
  add("target_session_attrs", "any");
  add("sslmode", "disable");
  add("gssencmode", "disable");
}

void WatchedConnection::BeginWait() {
  cutOff_ = false;
  waitSince_ = Ticks(Clock::now());
}

void WatchedConnection::EndWait() {
  waitSince_ = 0;
}

void StartWatching(const std::shared_ptr<WatchedConnection>& connection) noexcept {
  if (!Libpq.PQpingParams || connection->Interval().count() <= 0) return;
  try {
    TheWatch().Start(connection);
  } catch (...) {
    // No thread to be had: the connection goes unwatched, as before.
  }
}

void StopWatching(const std::shared_ptr<WatchedConnection>& connection) noexcept {
  try {
    TheWatch().Stop(connection);
  } catch (...) {
    // A mutex the system would not lock: nothing else to do.
  }
}

}  // namespace bwk
