/*
 * Runs a statement and turns what the client library returns into an owned result or a failure
 * with its reason. RunQuery picks the plain or the parameter call and passes the raw pointer to
 * JudgeResult, which takes ownership before looking at it, so that a refused result is released
 * too. RunStatement goes the same way and keeps only the status.
 */
#include "session/run_query.h"

#include "common/messages.h"
#include "session/statement_parameters.h"

namespace bwk {

void ResultDeleter::operator()(PGresult* r) const noexcept {
  if (r && Libpq.PQclear) Libpq.PQclear(r);
}

std::string TrimRight(const char* text) {
  // Null counts as empty text. The loop compares bytes as unsigned, so that those from 0x80 up, as
  // in UTF-8 text, are not taken for control characters.
  std::string s = text ? text : "";
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

Status ClientLibraryFailure(const char* message) {
  return Status::Error(TrimRight(message));
}

Status StatementFailureAsGiven(const char* message) {
  return Status::Error(message ? message : "");
}

Result<ResultPtr> RunQuery(PGconn* handle, const std::string& sql, AcceptedStatuses accepted,
                           const std::vector<const ParameterValue*>& values) {
  if (!handle) return Status::Error(std::string(MessageText(kMsgNoConnHandle)));
  return JudgeResult(
      handle,
      values.empty() ? Libpq.PQexec(handle, sql.c_str()) : ExecWithParameters(handle, sql, values),
      accepted);
}

Result<ResultPtr> JudgeResult(PGconn* handle, PGresult* raw, AcceptedStatuses accepted) {
  ResultPtr result(raw);
  if (!result) {
    // The message hosts know, and then the client library's reason ("no
    // connection to the server" once the connection is lost), which alone
    // says why nothing came back.
    std::string text(MessageText(kMsgNoResponse));
    if (const std::string reason = TrimRight(Libpq.PQerrorMessage(handle)); !reason.empty())
      text += " " + reason;
    return Status::Error(std::move(text));
  }
  unsigned status = Libpq.PQresultStatus(result.get());
  // The mask has eight bits, so a higher status such as PGRES_SINGLE_TUPLE is refused before the
  // shift. For kAcceptTuplesOk the mask is 4, and status 2 gives 1 << 2 = 4, a match.
  if (status <= 7 && (accepted & (1u << status))) return result;
  return ClientLibraryFailure(Libpq.PQresultErrorMessage(result.get()));
}

Status RunStatement(PGconn* handle, const std::string& sql, AcceptedStatuses accepted,
                    const std::vector<const ParameterValue*>& values) {
  Result<ResultPtr> result = RunQuery(handle, sql, accepted, values);
  return result.Ok() ? Status() : std::move(result).Failure();
}

}  // namespace bwk
