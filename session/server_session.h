// One host connection's server side: the client library's connection
// (PGconn), what the server says of its transaction, and the catalogue facts
// learned through it. This is the only owner of the PGconn; everything else
// borrows it for the length of one call.
#ifndef BWK_SESSION_SERVER_SESSION_H
#define BWK_SESSION_SERVER_SESSION_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/status.h"
#include "convert/datetime_text.h"
#include "convert/server_name.h"
#include "libpq/libpq_entries.h"
#include "session/prepared_statements.h"
#include "session/schema_cache.h"
#include "session/server_watch.h"

namespace bwk {

class RowStream;

class ServerSession {
 public:
  ServerSession() = default;
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  // Opens a server connection in place of the one open now, which is closed
  // first, and has the watch check it whenever it waits long (the server
  // name's server_check_interval, 30 seconds by default). Fails (the reason
  // without a trailing line break) when the server or the client library
  // refuses, or the driver's own keywords are malformed.
  Status Open(const ServerAddress& address, std::string_view user, std::string_view password);

  // Closes the server connection and forgets everything learned through it.
  // A row stream in flight outside a transaction block is let run to its
  // end first (its rows dropped), so that closing never undoes a statement
  // the host was told succeeded.
  void Close();

  bool IsOpen() const { return conn_ != nullptr; }
  // The client library's connection, or null when none is open, ready for a
  // statement: a row stream that held it has been settled first. Borrowed:
  // never kept beyond the call that asked for it. Everything the driver
  // sends goes through here.
  PGconn* Handle() {
    SettleStream();
    return conn_;
  }

  // The client library's connection as it is, a stream in flight left
  // running: what a host gets as the native handle, so that it can send the
  // client library's cancel request (PQgetCancel, PQcancel) in the middle of
  // a stream, which settling the stream first would turn into reading every
  // row. While a stream holds it, a host runs its statements through the
  // driver, not on the handle.
  PGconn* NativeHandle() const { return conn_; }

  // Reads the rest of the open row stream, if any, into the memory of the
  // stream (its cursor stays complete), so that the connection can run
  // something else.
  void SettleStream() noexcept;

  // The row stream that holds the connection until its last row arrives;
  // only one at a time. DropStream forgets `stream` if it is the holder.
  void HoldStream(RowStream* stream) { stream_ = stream; }
  void DropStream(const RowStream* stream) {
    if (stream_ == stream) stream_ = nullptr;
  }

  // Counts the server connections this session has opened. An object whose
  // work began on one server connection keeps the count of that moment; when
  // it differs from the current one, that server connection is gone, even
  // if the client library handed out the same address again.
  std::uint64_t Generation() const { return generation_; }
  bool IsCurrent(std::uint64_t generation) const { return conn_ && generation == generation_; }

  const std::string& DatabaseName() const { return databaseName_; }

  // The order of day and month in the dates the server sends now, from the
  // DateStyle it last reported (it reports every change, whoever made it:
  // the server's, database's or role's default, or a host's SET). Month
  // first when no server connection is open.
  DateOrder ServerDateOrder() const;

  // The server's own description of its release (pg_catalog.version()).
  // Asked each time rather than kept, as the host may reconnect elsewhere.
  // Fails when the statement fails or no server is open; an empty text when
  // the server answers no row.
  Result<std::string> VersionText();
  SchemaCache& Schema() { return schema_; }
  // The statements kept prepared on the server connection open now
  // (session/statement_reuse.h); none on a new one.
  PreparedStatements& Prepared() { return prepared_; }

  // True when the server connection is open and idle outside any
  // transaction, whether the host began one with beginTransaction or with a
  // statement of its own: only then does the driver wrap its own
  // multi-statement work in a transaction of its own.
  bool NeedsOwnTransaction();

 private:
  friend class NoticeCapture;
  friend class ServerWait;
  // The client library's notice processor: appends to the capture in force,
  // or drops the notice when there is none.
  static void OnNotice(void* session, const char* message);

  PGconn* conn_ = nullptr;
  RowStream* stream_ = nullptr;
  std::string* noticeSink_ = nullptr;
  std::uint64_t generation_ = 0;
  // The watch's view of the open server connection; null when unwatched.
  std::shared_ptr<WatchedConnection> watched_;
  std::string databaseName_;
  SchemaCache schema_;
  PreparedStatements prepared_;
};

// Keeps the notices and warnings the server sends while it lives (one per
// line, without the trailing line break) in `sink`. The server's warnings
// for transaction statements ("there is no transaction in progress") are what
// a host's log needs; at any other time notices are dropped, as the driver
// writes no log of its own.
class NoticeCapture {
 public:
  NoticeCapture(ServerSession& session, std::string& sink);
  ~NoticeCapture();
  NoticeCapture(const NoticeCapture&) = delete;
  NoticeCapture& operator=(const NoticeCapture&) = delete;

 private:
  ServerSession& session_;
  std::string* previous_;
};

// Marks a driver call that may wait for the server (a statement, a row of a
// stream, a large object, a transaction call) while it lives, so that the
// watch checks a server that keeps it waiting long. A mark inside another
// counts as part of it.
class ServerWait {
 public:
  explicit ServerWait(ServerSession& session) noexcept;
  ~ServerWait();
  ServerWait(const ServerWait&) = delete;
  ServerWait& operator=(const ServerWait&) = delete;

  // Whether the watch ended this wait, its server silent, by shutting the
  // connection: then the call failed for that, and the host is told so.
  bool CutOff() const { return began_ && watched_->CutOff(); }
  // The seconds the server had been waited for before the first check.
  long long Interval() const { return watched_ ? watched_->Interval().count() : 0; }

 private:
  std::shared_ptr<WatchedConnection> watched_;
  bool began_ = false;
};

// A transaction of the driver's own around work of several statements (a
// large object's open, seek, read and close), begun only when the server
// connection has none open. Rolled back when dropped without Commit, so an
// early return or an exception never leaves it open.
class OwnTransaction {
 public:
  explicit OwnTransaction(ServerSession& session) : session_(session) {}
  ~OwnTransaction();
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;

  // Begins a transaction when the session needs one. Fails when the server
  // refuses.
  Status Begin();
  // Commits the transaction begun by Begin, if any. Fails when the server
  // refuses or did not commit.
  Status Commit();

 private:
  ServerSession& session_;
  std::uint64_t generation_ = 0;
  bool open_ = false;
};

}  // namespace bwk

#endif  // BWK_SESSION_SERVER_SESSION_H
