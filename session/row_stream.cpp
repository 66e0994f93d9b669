#include "session/row_stream.h"

#include <cctype>
#include <new>
#include <string_view>

#include "common/messages.h"
#include "convert/parameter_markers.h"
#include "session/schema_cache.h"
#include "session/server_session.h"
#include "session/statement_parameters.h"

namespace bwk {
namespace {

bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return text.size() == word.size() || !std::isalnum(static_cast<unsigned char>(text[word.size()]));
}

// A statement whose cancellation loses nothing the host asked for: it only
// reads. A WITH may hold a data-modifying part, so it is not one.
bool OnlyReads(std::string_view sql) {
  auto start = sql.find_first_not_of(" \t\r\n(");
  if (start == std::string_view::npos) return false;
  sql.remove_prefix(start);
  for (std::string_view word : {"select", "values", "table"}) {
    if (StartsWithWord(sql, word)) return true;
  }
  return false;
}

bool IsRowBatch(int status) {
  return status == PGRES_SINGLE_TUPLE || status == kPgresTuplesChunk;
}

}  // namespace

bool RowStream::Applies(const std::string& sql) {
  return !HoldsSeveralStatements(sql);
}

RowStream::~RowStream() {
  Abandon();
}

bool RowStream::Start(const std::string& sql, const std::vector<const ParameterValue*>& values,
                      int chunkRows, std::string& error) {
  conn_ = session_.Handle();
  if (!conn_) {
    error = MessageText(kMsgNoConnHandle);
    return false;
  }
  generation_ = session_.Generation();
  // Cancelling inside the host's transaction would abort it; a statement
  // that may change data must run to its end.
  cancelOnRelease_ = Libpq.PQtransactionStatus(conn_) == PQTRANS_IDLE && OnlyReads(sql);
  if (!SendWithParameters(conn_, sql, values)) {
    error = TrimRight(Libpq.PQerrorMessage(conn_));
    return false;
  }
  bool chunked = chunkRows > 1 && Libpq.PQsetChunkedRowsMode &&
                 Libpq.PQsetChunkedRowsMode(conn_, chunkRows) == 1;
  // Should neither mode take, the rows arrive whole as one last batch.
  singleRows_ = !chunked && Libpq.PQsetSingleRowMode(conn_) == 1;
  live_ = true;
  outcome_ = Step::kEnd;
  session_.HoldStream(this);
  return true;
}

RowStream::Step RowStream::Next(ResultPtr& batch, std::string& error) {
  if (!pending_.empty()) {
    batch = std::move(pending_.front());
    pending_.pop_front();
    return Step::kRows;
  }
  if (live_) return Receive(batch, error);
  if (outcome_ == Step::kError) error = error_;
  return outcome_;
}

RowStream::Step RowStream::Receive(ResultPtr& batch, std::string& error) {
  ResultPtr result(Libpq.PQgetResult(conn_));
  if (!result) {
    // The results ended without the one that closes the rows: the
    // connection failed.
    error_ = TrimRight(Libpq.PQerrorMessage(conn_));
    if (error_.empty()) error_ = MessageText(kMsgStreamCut);
    outcome_ = Step::kError;
    Finish();
    error = error_;
    return outcome_;
  }
  int status = Libpq.PQresultStatus(result.get());
  if (IsRowBatch(status)) {
    batch = std::move(result);
    return Step::kRows;
  }
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
    // The end; whole rows arrive here only when no streaming mode took.
    outcome_ = Step::kEnd;
    Finish();
    if (Libpq.PQntuples(result.get()) == 0) return outcome_;
    batch = std::move(result);
    return Step::kRows;
  }
  error_ = TrimRight(Libpq.PQresultErrorMessage(result.get()));
  if (error_.empty()) error_ = TrimRight(Libpq.PQerrorMessage(conn_));
  outcome_ = Step::kError;
  Finish();
  error = error_;
  return outcome_;
}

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
  std::string ignored;
  try {
    while (live_) {
      ResultPtr batch;
      if (Receive(batch, ignored) == Step::kRows && batch) Keep(std::move(batch));
    }
  } catch (...) {
    // Out of memory: what could not be kept is lost, and says so.
    error_ = "Out of memory.";
    outcome_ = Step::kError;
    if (live_) Finish();
  }
}

void RowStream::Cut() noexcept {
  if (!live_) return;
  live_ = false;
  session_.DropStream(this);
  outcome_ = Step::kError;
  try {
    error_ = MessageText(kMsgStreamCut);
  } catch (...) {
  }
}

void RowStream::Abandon() noexcept {
  if (!live_) return;
  if (!session_.IsCurrent(generation_)) {
    live_ = false;
    return;
  }
  if (cancelOnRelease_) {
    if (PGcancel* cancel = Libpq.PQgetCancel(conn_)) {
      char reason[256];
      Libpq.PQcancel(cancel, reason, sizeof reason);
      Libpq.PQfreeCancel(cancel);
    }
  }
  Finish();
}

}  // namespace bwk
