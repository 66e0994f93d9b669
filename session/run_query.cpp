#include "session/run_query.h"

#include <exception>

#include "common/messages.h"
#include "session/statement_parameters.h"

namespace bwk {

void ResultDeleter::operator()(PGresult* r) const noexcept {
  if (r && Libpq.PQclear) Libpq.PQclear(r);
}

std::string TrimRight(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

bool RunQuery(PGconn* handle, const std::string& sql, AcceptedStatuses accepted, ResultPtr& result,
              std::string& error, const std::vector<const ParameterValue*>& values) {
  try {
    error.clear();
    result.reset();
    if (!handle) {
      error = MessageText(kMsgNoConnHandle);
      return false;
    }
    result.reset(values.empty() ? Libpq.PQexec(handle, sql.c_str())
                                : ExecWithParameters(handle, sql, values));
    if (!result) {
      error = MessageText(kMsgNoResponse);
      return false;
    }
    unsigned status = Libpq.PQresultStatus(result.get());
    if (status <= 7 && (accepted & (1u << status))) return true;
    error = TrimRight(Libpq.PQresultErrorMessage(result.get()));
    return false;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool RunStatement(PGconn* handle, const std::string& sql, AcceptedStatuses accepted,
                  std::string& error, const std::vector<const ParameterValue*>& values) {
  ResultPtr result;
  return RunQuery(handle, sql, accepted, result, error, values);
}

}  // namespace bwk
