/*
 * Sends a catalogue statement with its values through the statement reuse and has the outcome
 * judged as rows or failure, after refusing a session without a connection handle.
 */
#include "session/catalogue_query.h"

#include "common/messages.h"
#include "session/statement_parameters.h"
#include "session/statement_reuse.h"

namespace bwk {

Result<ResultPtr> RunCatalogueQuery(ServerSession& session, const std::string& sql,
                                    const std::vector<ParameterValue>& values) {
  PGconn* handle = session.Handle();
  if (!handle) return Status::Error(std::string(MessageText(kMsgNoConnHandle)));
  // The pointers refer to the elements of `values`, so nothing is copied.
  std::vector<const ParameterValue*> pointers;
  pointers.reserve(values.size());
  for (const ParameterValue& value : values) pointers.push_back(&value);
  return JudgeResult(handle, RunHostStatement(session, handle, sql, pointers, ReadingOf(handle)),
                     kAcceptTuplesOk);
}

}  // namespace bwk
