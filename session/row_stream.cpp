/*
 * Sends one statement and hands out its rows batch by batch as the server produces them. Start
 * takes the session's connection, and Next pulls results through Receive until the end or a
 * failure calls Finish, which gives the connection back. When the connection is needed earlier,
 * Settle moves the remaining rows to pending_, while Cut and Drain give them up. Next therefore
 * answers from pending_ first, then from the live connection, and last from outcome_.
 */
#include "session/row_stream.h"

#include <new>

#include "common/messages.h"
#include "convert/parameter_markers.h"
#include "session/schema_cache.h"
#include "session/server_session.h"
#include "session/statement_parameters.h"

namespace bwk {
namespace {

bool IsRowBatch(int status) {
  return status == PGRES_SINGLE_TUPLE || status == kPgresTuplesChunk;
}

}  // namespace

bool RowStream::Applies(const std::string& sql, MarkerSyntax syntax) {
  return !HoldsSeveralStatements(sql, syntax);
}

RowStream::~RowStream() {
  Drain();
}

Status RowStream::Start(const std::string& sql, const std::vector<const ParameterValue*>& values,
                        int chunkRows) {
  conn_ = session_.Handle();
  if (!conn_) return Status::Error(std::string(MessageText(kMsgNoConnHandle)));
  generation_ = session_.Generation();
  // Read before sending: once the statement is under way the library reports the connection as
  // active, whether or not a transaction block is open.
  inTransactionBlock_ = Libpq.PQtransactionStatus(conn_) != PQTRANS_IDLE;
  if (!SendWithParameters(conn_, sql, values)) {
    return ClientLibraryFailure(Libpq.PQerrorMessage(conn_));
  }
  bool chunked = chunkRows > 1 && Libpq.PQsetChunkedRowsMode &&
                 Libpq.PQsetChunkedRowsMode(conn_, chunkRows) == 1;
  // Should neither mode take, the rows arrive whole as one last batch.
  singleRows_ = !chunked && Libpq.PQsetSingleRowMode(conn_) == 1;
  live_ = true;
  outcome_ = Status();
  session_.HoldStream(this);
  return {};
}

Result<RowStream::Step> RowStream::Next(ResultPtr& batch) {
  if (!pending_.empty()) {
    batch = std::move(pending_.front());
    pending_.pop_front();
    return Step::kRows;
  }
  if (live_) return Receive(batch);
  if (!outcome_.Ok()) return outcome_;
  return Step::kEnd;
}

Status RowStream::Fail(Status failure) {
  outcome_ = std::move(failure);
  Finish();
  return outcome_;
}

Result<RowStream::Step> RowStream::Receive(ResultPtr& batch) {
  ResultPtr result(Libpq.PQgetResult(conn_));
  if (!result) {
    // The results ended without the one that closes the rows: the
    // connection failed.
    std::string reason = TrimRight(Libpq.PQerrorMessage(conn_));
    if (reason.empty()) reason = MessageText(kMsgStreamCut);
    return Fail(Status::Error(std::move(reason)));
  }
  int status = Libpq.PQresultStatus(result.get());
  if (IsRowBatch(status)) {
    batch = std::move(result);
    return Step::kRows;
  }
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
    // The end; whole rows arrive here only when no streaming mode took.
    outcome_ = Status();
    Finish();
    // The result is owned here and outlives Finish. If it has rows, they go out as the last batch,
    // and the following Next finds live_ false and answers kEnd.
    if (Libpq.PQntuples(result.get()) == 0) return Step::kEnd;
    batch = std::move(result);
    return Step::kRows;
  }
  std::string reason = TrimRight(Libpq.PQresultErrorMessage(result.get()));
  if (reason.empty()) reason = TrimRight(Libpq.PQerrorMessage(conn_));
  return Fail(Status::Error(std::move(reason)));
}

// Reads on until PQgetResult returns null, because the library accepts no new command on the
// connection before that.
void RowStream::Finish() noexcept {
  live_ = false;
  session_.DropStream(this);
  while (PGresult* rest = Libpq.PQgetResult(conn_)) Libpq.PQclear(rest);
}

void RowStream::Keep(ResultPtr batch) {
  if (!singleRows_) {
    pending_.push_back(std::move(batch));
    return;
  }
  if (pending_.empty()) {
    pending_.emplace_back(Libpq.PQcopyResult(batch.get(), PG_COPYRES_ATTRS));
    if (!pending_.back()) throw std::bad_alloc();
  }
  PGresult* packed = pending_.back().get();
  const int fields = Libpq.PQnfields(batch.get());
  for (int row = 0; row < Libpq.PQntuples(batch.get()); ++row) {
    // Setting a field at row index PQntuples appends a row. With 2 rows packed, the first field
    // written at index 2 creates the third row and the other fields fill it, so the index is read
    // once per row. A length of -1 stores a null.
    const int to = Libpq.PQntuples(packed);
    for (int f = 0; f < fields; ++f) {
      bool null = Libpq.PQgetisnull(batch.get(), row, f);
      int length = null ? -1 : Libpq.PQgetlength(batch.get(), row, f);
      if (!Libpq.PQsetvalue(packed, to, f, Libpq.PQgetvalue(batch.get(), row, f), length)) {
        throw std::bad_alloc();
      }
    }
  }
}

void RowStream::Settle() noexcept {
  try {
    while (live_) {
      ResultPtr batch;
      // A failure is kept as the outcome the reader meets after the rows.
      Result<Step> step = Receive(batch);
      if (step.Ok() && *step == Step::kRows && batch) Keep(std::move(batch));
    }
  } catch (...) {
    // Out of memory: what could not be kept is lost, and says so.
    outcome_ = Status::OutOfMemory();
    // live_ is still true when Keep threw with results outstanding; they are read and dropped
    // here.
    if (live_) Finish();
  }
}

void RowStream::Cut() noexcept {
  if (!live_) return;
  if (!inTransactionBlock_ && session_.IsCurrent(generation_)) {
    Drain();
  } else {
    live_ = false;
    session_.DropStream(this);
  }
  // Replaces the success recorded by Start, so that Next fails once pending_ is used up instead of
  // reporting a normal end.
  try {
    outcome_ = Status::Error(std::string(MessageText(kMsgStreamCut)));
  } catch (...) {
    outcome_ = Status::OutOfMemory();
  }
}

void RowStream::Drain() noexcept {
  if (!live_) return;
  // The session has moved on from the connection noted in Start, so conn_ must not be used.
  if (!session_.IsCurrent(generation_)) {
    live_ = false;
    return;
  }
  Finish();
}

}  // namespace bwk
