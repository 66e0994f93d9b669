/*
 * Reads a query's rows through a server-side cursor, a fixed number at a time. Open declares the
 * cursor, within a transaction of its own if the session needs one, and lets Next fetch the first
 * chunk. Next goes on until a chunk comes back short, when Finish commits that transaction or
 * closes the cursor; Abandon reaches Finish early. Applies has to be asked before Open, which does
 * not check the text itself.
 */
#include "session/chunked_fetch.h"

#include <atomic>
#include <cctype>
#include <string_view>

namespace bwk {
namespace {

// Shared by all fetches of the process, so that no two cursors on one connection get the same
// name.
std::atomic<unsigned> cursorCounter{0};

// `word` must be in lower case. "SELECT*" matches "select", "selected" does not.
bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return text.size() == word.size() || !std::isalnum(static_cast<unsigned char>(text[word.size()]));
}

}  // namespace

bool ChunkedFetch::Applies(const std::string& sql) {
  std::string_view text(sql);
  auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  // One statement only: the cursor is declared for the whole text.
  if (auto semicolon = text.find(';');
      semicolon != std::string_view::npos &&
      text.find_first_not_of(" \t\r\n;", semicolon) != std::string_view::npos) {
    // "select 1;" passes, "select 1; select 2" does not. A semicolon inside a quoted text counts
    // too, so such a query is turned down.
    return false;
  }
  for (std::string_view word : {"select", "with", "values", "table"}) {
    if (StartsWithWord(text, word)) return true;
  }
  return false;
}

bool ChunkedFetch::Open(ServerSession& connection, const std::string& sql, std::int32_t chunkRows,
                        ResultPtr& first, std::string& error,
                        const std::vector<const ParameterValue*>& values) {
  PGconn* handle = connection.Handle();
  // Lets later calls notice that the server connection was replaced, which ends the cursor.
  generation_ = connection.Generation();
  chunkRows_ = chunkRows;
  name_ = "bwk_chunked_" + std::to_string(++cursorCounter);
  ownTransaction_ = connection.NeedsOwnTransaction();
  if (ownTransaction_ && !RunStatement(handle, "begin", kAcceptCommandOk, error)) return false;
  std::string body = sql;
  while (!body.empty() &&
         (body.back() == ';' || std::isspace(static_cast<unsigned char>(body.back())))) {
    body.pop_back();
  }
  if (!RunStatement(handle, "declare " + name_ + " no scroll cursor for " + body, kAcceptCommandOk,
                    error, values)) {
    std::string ignored;
    if (ownTransaction_) RunStatement(handle, "rollback", kAcceptCommandOk, ignored);
    return false;
  }
  open_ = true;
  return Next(connection, first, error);
}

bool ChunkedFetch::Next(ServerSession& connection, ResultPtr& chunk, std::string& error) {
  if (!open_ || !connection.IsCurrent(generation_)) {
    chunk.reset();
    return true;
  }
  std::string fetch = "fetch forward " + std::to_string(chunkRows_) + " from " + name_;
  if (!RunQuery(connection.Handle(), fetch, kAcceptTuplesOk, chunk, error)) return false;
  // With chunks of 100, 250 rows end at the third chunk of 50; 200 rows need a third, empty fetch
  // to show the end.
  if (Libpq.PQntuples(chunk.get()) < chunkRows_) Finish(connection, /*cursorAlive=*/true);
  return true;
}

void ChunkedFetch::Finish(ServerSession& connection, bool cursorAlive) {
  if (!open_) return;
  // Cleared first, so a second Finish does nothing and Next gives an empty result.
  open_ = false;
  if (!connection.IsCurrent(generation_)) return;
  PGconn* handle = connection.Handle();
  std::string ignored;
  if (ownTransaction_) {
    RunStatement(handle, "commit", kAcceptCommandOk, ignored);
  } else if (cursorAlive) {
    // Inside the host's transaction. Only closed when just seen alive: the
    // host may have ended that transaction since, and a failing CLOSE would
    // spoil the next one. Otherwise the server closes it with the transaction.
    RunStatement(handle, "close " + name_, kAcceptCommandOk, ignored);
  }
}

void ChunkedFetch::Abandon(ServerSession& connection) {
  Finish(connection, /*cursorAlive=*/false);
}

}  // namespace bwk
