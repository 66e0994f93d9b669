#include "session/server_session.h"

#include "common/messages.h"
#include "session/connect_server.h"
#include "session/row_stream.h"
#include "session/run_query.h"

namespace bwk {

ServerSession::~ServerSession() {
  Close();
}

bool ServerSession::Open(const ServerAddress& address, std::string_view user,
                         std::string_view password, std::string& error) {
  Close();
  PGconn* conn = nullptr;
  if (!ConnectServer(conn, address, user, password, error)) return false;
  conn_ = conn;
  Libpq.PQsetNoticeProcessor(conn_, &ServerSession::OnNotice, this);
  ++generation_;
  databaseName_ = address.Database;
  return true;
}

void ServerSession::Close() {
  if (RowStream* stream = stream_) {
    stream_ = nullptr;
    stream->Cut();
  }
  if (conn_) Libpq.PQfinish(conn_);
  conn_ = nullptr;
  databaseName_.clear();
  schema_.Clear();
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

std::string ServerSession::VersionText(std::string& error) {
  PGconn* conn = Handle();
  if (!conn) {
    error = MessageText(kMsgNoConnHandle);
    return {};
  }
  ResultPtr result;
  if (!RunQuery(conn, "select pg_catalog.version()", kAcceptTuplesOk, result, error) ||
      Libpq.PQntuples(result.get()) < 1 || Libpq.PQnfields(result.get()) < 1) {
    return {};
  }
  return Libpq.PQgetvalue(result.get(), 0, 0);
}

bool ServerSession::NeedsOwnTransaction() {
  PGconn* conn = Handle();
  return conn && Libpq.PQtransactionStatus(conn) == PQTRANS_IDLE;
}

OwnTransaction::~OwnTransaction() {
  if (!open_ || !session_.IsCurrent(generation_)) return;
  std::string ignored;
  RunStatement(session_.Handle(), "rollback", kAcceptCommandOk, ignored);
}

bool OwnTransaction::Begin(std::string& error) {
  if (!session_.NeedsOwnTransaction()) return true;
  if (!RunStatement(session_.Handle(), "begin", kAcceptCommandOk, error)) return false;
  generation_ = session_.Generation();
  open_ = true;
  return true;
}

bool OwnTransaction::Commit(std::string& error) {
  if (!open_) return true;
  open_ = false;
  if (!session_.IsCurrent(generation_)) return true;
  return RunStatement(session_.Handle(), "end", kAcceptCommandOk, error);
}

}  // namespace bwk
