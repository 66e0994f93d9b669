// A watch over server connections that wait for their server's answer.
//
// Keepalives and the TCP timeout end a wait on a server whose machine or
// network is gone, but not one on a server process that stopped while its
// machine runs on (stopped with SIGSTOP, frozen, stuck): its system still
// acknowledges every packet, and the client library's wait has no end. So a
// thread of the driver's own looks at every connection that has waited
// longer than its check interval, and asks the same server for a new
// connection, as pg_isready does. A server that answers, in any way (even
// refusing the login), is alive and busy: the wait goes on and is checked
// again an interval later. A server that does not answer within the connect
// timeout is taken as stopped, and the watch shuts the waiting connection's
// socket: the client library's wait ends at once with the connection
// closed, and the host is told why.
#ifndef BWK_SESSION_SERVER_WATCH_H
#define BWK_SESSION_SERVER_WATCH_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libpq/libpq_entries.h"

namespace bwk {

// One server connection as the watch sees it. Its owner marks the waits;
// the watch reads the marks and may shut the socket.
class ServerWatch;

class WatchedConnection {
 public:
  // What a check needs of `conn`, an open connection: its socket, and the
  // keywords that reach the same server (its host and port alone, not the
  // host list it came from) with its connect timeout.
  WatchedConnection(PGconn* conn, std::chrono::seconds interval);

  std::chrono::seconds Interval() const { return interval_; }

  // The owner's thread marks the beginning and the end of a wait.
  void BeginWait();
  void EndWait();
  bool Waiting() const { return waitSince_.load() != 0; }
  // Whether the watch shut the socket while the wait that ended last (or
  // the one running now) was on.
  bool CutOff() const { return cutOff_.load(); }

 private:
  friend class ServerWatch;
  // The moment the wait began, in the steady clock's ticks; 0 while none.
  std::atomic<std::int64_t> waitSince_{0};
  std::atomic<bool> cutOff_{false};
  int socket_ = -1;
  std::chrono::seconds interval_;
  std::vector<std::string> keys_, values_;
  // The watch's own: the wait it checks and when it checks it next.
  std::int64_t checkedWait_ = 0;
  std::chrono::steady_clock::time_point nextCheck_{};
};

// Starts watching `connection` (its interval above zero); the watch's thread
// runs while it watches anything. Fails only when no thread can be started,
// which leaves the connection unwatched.
void StartWatching(const std::shared_ptr<WatchedConnection>& connection) noexcept;
// Stops watching it; after this the watch never touches its socket. The
// last connection to go waits for the thread to end, so for a check of
// another connection in progress (at most that one's connect timeout).
void StopWatching(const std::shared_ptr<WatchedConnection>& connection) noexcept;

}  // namespace bwk

#endif  // BWK_SESSION_SERVER_WATCH_H
