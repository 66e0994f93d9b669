/*
 * Compares what a transaction statement asked for with the command tag the server answered.
 * RunTransactionCall sends the text, collecting warnings meanwhile, and for a commit passes the
 * tag to CommitWasRolledBack. That finds the last statement's start and takes its first word
 * through FirstKeyword, which relies on SkipComment to get past leading comments.
 */
#include "session/transaction_call.h"

#include <cctype>
#include <cstring>

#include "session/run_query.h"
#include "session/statement_parameters.h"

namespace bwk {
namespace {

bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Skips one comment starting at `pos` ("-- ..." to the line end, or a
// "/* ... */" that may nest) and returns the position after it, or `pos`
// when none starts there.
std::size_t SkipComment(std::string_view sql, std::size_t pos) {
  if (sql.substr(pos, 2) == "--") {
    auto end = sql.find('\n', pos);
    return end == std::string_view::npos ? sql.size() : end + 1;
  }
  if (sql.substr(pos, 2) != "/*") return pos;
  int depth = 0;
  for (std::size_t i = pos; i < sql.size(); ++i) {
    if (sql.substr(i, 2) == "/*") {
      ++depth;
      ++i;
    } else if (sql.substr(i, 2) == "*/") {
      ++i;
      if (--depth == 0) return i + 1;
    }
  }
  return sql.size();
}

}  // namespace

std::string FirstKeyword(std::string_view sql) {
  std::size_t pos = 0;
  for (;;) {
    while (pos < sql.size() && IsBlank(sql[pos])) ++pos;
    // An unchanged position means no comment starts here, which ends the loop, also at the end of
    // the text.
    std::size_t after = SkipComment(sql, pos);
    if (after == pos) break;
    pos = after;
  }
  std::string word;
  while (pos < sql.size() &&
         (std::isalpha(static_cast<unsigned char>(sql[pos])) || sql[pos] == '_')) {
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[pos++])));
  }
  return word;
}

bool CommitWasRolledBack(const char* commandTag, std::string_view sql, MarkerSyntax syntax) {
  if (!commandTag || std::strcmp(commandTag, "ROLLBACK") != 0) return false;
  // For "select 1; commit" the word is "commit", so the tag ROLLBACK means the work was lost.
  const std::string word = FirstKeyword(sql.substr(LastStatementStart(sql, syntax)));
  return word != "rollback" && word != "abort";
}

Result<std::string> RunTransactionCall(ServerSession& session, TransactionCall call,
                                       const std::string& sql) {
  std::string warnings;
  Result<ResultPtr> result = [&] {
    NoticeCapture capture(session, warnings);
    return RunQuery(session.Handle(), sql, kAcceptCommandOk);
  }();
  if (!result.Ok()) return std::move(result).Failure();
  // PostgreSQL answers COMMIT in a failed transaction with a successful result, so only the tag
  // reveals the rollback.
  if (call == TransactionCall::kCommit && CommitWasRolledBack(Libpq.PQcmdStatus(result->get()), sql,
                                                              MarkerSyntaxOf(session.Handle()))) {
    std::string text(kRolledBackText);
    if (!warnings.empty()) text += "\n" + warnings;
    return Status::Error(std::move(text));
  }
  return warnings;
}

}  // namespace bwk
