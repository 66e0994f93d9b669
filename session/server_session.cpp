/*
 * Opens and closes one server connection and ties to it all that depends on it: the notice
 * processor, the optional watch, the schema cache and the prepared statements. Opening closes what
 * was there first and raises the generation count, by which a transaction guard later tells
 * whether its connection is still the one open. Statements get the connection through Handle(),
 * which settles a row stream in flight before anything else is sent.
 */
#include "session/server_session.h"

#include "common/messages.h"
#include "convert/driver_keywords.h"
#include "session/connect_server.h"
#include "session/row_stream.h"
#include "session/run_query.h"

namespace bwk {

ServerSession::~ServerSession() {
  Close();
}

Status ServerSession::Open(const ServerAddress& address, std::string_view user,
                           std::string_view password) {
  // Closing comes before any step that can fail, so a failed Open leaves the session closed, not
  // on its former connection.
  Close();
  ServerAddress reach = address;
  Result<DriverSettings> settings = TakeDriverKeywords(reach.Keywords);
  if (!settings.Ok()) return std::move(settings).Failure();
  Result<PGconn*> conn = ConnectServer(reach, user, password);
  if (!conn.Ok()) return std::move(conn).Failure();
  conn_ = *conn;
  Libpq.PQsetNoticeProcessor(conn_, &ServerSession::OnNotice, this);
  ++generation_;
  databaseName_ = address.Database;
  prepared_.Reset(settings->PreparedStatements, NewStatementPrefix());
  if (settings->ServerCheckInterval.count() > 0) {
    watched_ = std::make_shared<WatchedConnection>(conn_, settings->ServerCheckInterval);
    StartWatching(watched_);
  }
  return {};
}

void ServerSession::Close() {
  if (RowStream* stream = stream_) {
    // Cleared before the call, so that a use of the session from within Cut finds no stream to
    // settle a second time.
    stream_ = nullptr;
    stream->Cut();
  }
  // Unwatched before its socket closes: the watch never touches a socket
  // number the system may hand out again.
  if (watched_) {
    StopWatching(watched_);
    watched_.reset();
  }
  if (conn_) Libpq.PQfinish(conn_);
  conn_ = nullptr;
  databaseName_.clear();
  schema_.Clear();
  prepared_.Reset(0, {});
}

void ServerSession::SettleStream() noexcept {
  if (RowStream* stream = stream_) {
    stream_ = nullptr;
    stream->Settle();
  }
}

void ServerSession::OnNotice(void* session, const char* message) {
  std::string* sink = static_cast<ServerSession*>(session)->noticeSink_;
  if (!sink || !message) return;
  try {
    if (!sink->empty()) *sink += '\n';
    *sink += TrimRight(message);
  } catch (...) {
    // Called from inside the client library: nothing may escape.
  }
}

NoticeCapture::NoticeCapture(ServerSession& session, std::string& sink)
    : session_(session), previous_(session.noticeSink_) {
  sink.clear();
  session_.noticeSink_ = &sink;
}

NoticeCapture::~NoticeCapture() {
  session_.noticeSink_ = previous_;
}

Result<std::string> ServerSession::VersionText() {
  Result<ResultPtr> result = RunQuery(Handle(), "select pg_catalog.version()", kAcceptTuplesOk);
  if (!result.Ok()) return std::move(result).Failure();
  if (Libpq.PQntuples(result->get()) < 1 || Libpq.PQnfields(result->get()) < 1) {
    return std::string();
  }
  return std::string(Libpq.PQgetvalue(result->get(), 0, 0));
}

DateOrder ServerSession::ServerDateOrder() const {
  const char* style = conn_ ? Libpq.PQparameterStatus(conn_, "DateStyle") : nullptr;
  return DateOrderOf(style ? style : "");
}

bool ServerSession::NeedsOwnTransaction() {
  PGconn* conn = Handle();
  return conn && Libpq.PQtransactionStatus(conn) == PQTRANS_IDLE;
}

ServerWait::ServerWait(ServerSession& session) noexcept : watched_(session.watched_) {
  // In nested marks only the outermost sets began_: an inner one finds the wait running, and its
  // destructor leaves that wait on.
  if (watched_ && !watched_->Waiting()) {
    watched_->BeginWait();
    began_ = true;
  }
}

ServerWait::~ServerWait() {
  if (began_) watched_->EndWait();
}

OwnTransaction::~OwnTransaction() {
  if (!open_ || !session_.IsCurrent(generation_)) return;
  try {
    // The failure that dropped the transaction is what the host is told;
    // the rollback's own outcome adds nothing to it.
    RunStatement(session_.Handle(), "rollback", kAcceptCommandOk).IgnoreError();
  } catch (...) {
    // Out of memory in a destructor: nothing may escape.
  }
}

// Inside a transaction already open this succeeds with open_ still false, so neither Commit nor
// the destructor ends a transaction begun elsewhere.
Status OwnTransaction::Begin() {
  if (!session_.NeedsOwnTransaction()) return {};
  if (Status begun = RunStatement(session_.Handle(), "begin", kAcceptCommandOk); !begun.Ok()) {
    return begun;
  }
  // Begun at generation 3, say, a transaction is left alone once a reopening makes it 4: no
  // rollback reaches the new connection.
  generation_ = session_.Generation();
  open_ = true;
  return {};
}

Status OwnTransaction::Commit() {
  if (!open_) return {};
  // Cleared before "end" is sent, so the destructor sends no rollback after it, even when it
  // fails.
  open_ = false;
  if (!session_.IsCurrent(generation_)) return {};
  return RunStatement(session_.Handle(), "end", kAcceptCommandOk);
}

}  // namespace bwk
