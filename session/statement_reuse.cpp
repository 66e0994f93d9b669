#include "session/statement_reuse.h"

#include <cstring>
#include <string_view>

#include "session/run_query.h"
#include "session/schema_cache.h"
#include "session/statement_parameters.h"
#include "session/transaction_call.h"

namespace bwk {
namespace {

// The server's codes for a prepared statement it does not have, a name it
// already has, and a statement it will not run as prepared (among them a
// cached plan whose result type changed).
constexpr std::string_view kNoSuchStatement = "26000";
constexpr std::string_view kNameTaken = "42P05";
constexpr std::string_view kNotSupported = "0A000";
constexpr std::string_view kResultTypeChanged = "cached plan must not change result type";

PGresult* RunAsText(PGconn* handle, const std::string& text,
                    const std::vector<const ParameterValue*>& values) {
  return values.empty() ? Libpq.PQexec(handle, text.c_str())
                        : ExecWithParameters(handle, text, values);
}

// Writes into `key` the text and the types its values are sent with: a
// statement is prepared with those types, so another type is another
// statement. The session's buffer is reused, so a warm run allocates nothing.
void WriteKey(std::string& key, const std::string& text,
              const std::vector<const ParameterValue*>& values) {
  key.assign(text);
  key += '\0';
  for (const ParameterValue* v : values) key += !v->isNull && v->binary ? 'b' : 't';
}

std::string_view SqlState(const PGresult* result) {
  const char* state = result ? Libpq.PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return state ? state : "";
}

bool HasPipelineMode() {
  return Libpq.PQsendPrepare && Libpq.PQsendQueryPrepared && Libpq.PQenterPipelineMode &&
         Libpq.PQexitPipelineMode && Libpq.PQpipelineSync;
}

// Whether the server connection is the one the client library opened: the
// process id the server reports for the statement's session is the one the
// library was given at the start. A pooler gives a key of its own.
ServerPath FindServerPath(PGconn* handle) {
  if (!Libpq.PQbackendPID) return ServerPath::kPooled;
  Result<ResultPtr> pid = RunQuery(handle, "select pg_catalog.pg_backend_pid()", kAcceptTuplesOk);
  if (!pid.Ok() || Libpq.PQntuples(pid->get()) < 1) return ServerPath::kPooled;
  return std::to_string(Libpq.PQbackendPID(handle)) == Libpq.PQgetvalue(pid->get(), 0, 0)
             ? ServerPath::kDirect
             : ServerPath::kPooled;
}

// Sends the queued DEALLOCATEs; their failures (a name a pooler's other
// server connection does not have) change nothing and are dropped. Only
// outside a transaction block, where a failure aborts nothing.
void Deallocate(PGconn* handle, PreparedStatements& kept) {
  for (const std::string& name : kept.TakePending()) {
    ResultPtr(Libpq.PQexec(handle, ("deallocate " + name).c_str()));
  }
}

PGresult* RunPrepared(PGconn* handle, const std::string& name,
                      const std::vector<const ParameterValue*>& values) {
  ParameterArrays a(values);
  return Libpq.PQexecPrepared(handle, name.c_str(), a.Count(), a.data.data(), a.lengths.data(),
                              a.formats.data(), 0);
}

// The first result of the next request of a pipeline; the others up to the
// null that ends the request are cleared.
PGresult* FirstResult(PGconn* handle) {
  PGresult* first = Libpq.PQgetResult(handle);
  if (!first) return nullptr;
  while (PGresult* more = Libpq.PQgetResult(handle)) Libpq.PQclear(more);
  return first;
}

// Reads up to the sync's own result, after which the pipeline is idle.
void ReadToSync(PGconn* handle) {
  for (int request = 0; request < 3; ++request) {
    while (PGresult* result = Libpq.PQgetResult(handle)) {
      const bool synced = Libpq.PQresultStatus(result) == PGRES_PIPELINE_SYNC;
      Libpq.PQclear(result);
      if (synced) return;
    }
  }
}

// Prepares `text` as `name` and runs it. Both go in one request ended by
// one sync where the client library has pipeline mode, so that a pooler
// keeps them on one server connection and the host waits one round trip;
// an older library (used only on a direct connection) sends them one after
// the other. `prepared` tells whether the prepare succeeded: the result is
// then the run's, else the prepare's failure (the statement did not run).
PGresult* PrepareAndRun(PGconn* handle, const std::string& name, const std::string& text,
                        const std::vector<const ParameterValue*>& values, bool& prepared) {
  prepared = false;
  ParameterArrays a(values);
  if (!HasPipelineMode() || Libpq.PQenterPipelineMode(handle) != 1) {
    PGresult* made = Libpq.PQprepare(handle, name.c_str(), text.c_str(), a.Count(), a.types.data());
    if (!made || Libpq.PQresultStatus(made) != PGRES_COMMAND_OK) return made;
    Libpq.PQclear(made);
    prepared = true;
    return RunPrepared(handle, name, values);
  }
  const bool sent =
      Libpq.PQsendPrepare(handle, name.c_str(), text.c_str(), a.Count(), a.types.data()) == 1 &&
      Libpq.PQsendQueryPrepared(handle, name.c_str(), a.Count(), a.data.data(), a.lengths.data(),
                                a.formats.data(), 0) == 1;
  PGresult* made = nullptr;
  PGresult* run = nullptr;
  if (Libpq.PQpipelineSync(handle) == 1) {
    if (sent) {
      made = FirstResult(handle);
      run = FirstResult(handle);
    }
    ReadToSync(handle);
  }
  if (Libpq.PQexitPipelineMode(handle) != 1 || !made) {
    // Still busy, or nothing came back: the connection failed on the way,
    // and says why.
    if (made) Libpq.PQclear(made);
    if (run) Libpq.PQclear(run);
    return nullptr;
  }
  if (Libpq.PQresultStatus(made) != PGRES_COMMAND_OK) {
    if (run) Libpq.PQclear(run);
    return made;
  }
  Libpq.PQclear(made);
  prepared = true;
  return run;
}

// A text run before: prepared now, unless the server connection may not
// keep it (a pooler, inside a transaction block), or too many DEALLOCATEs
// wait.
PGresult* PrepareNew(PreparedStatements& kept, PGconn* handle, bool idle, std::string key,
                     const std::string& text, const std::vector<const ParameterValue*>& values) {
  if (!kept.CanPrepare()) return RunAsText(handle, text, values);
  if (kept.Path() == ServerPath::kUnknown) kept.SetPath(FindServerPath(handle));
  if (kept.Path() == ServerPath::kPooled && (!idle || !HasPipelineMode())) {
    return RunAsText(handle, text, values);
  }
  std::string name = kept.NewName();
  bool prepared = false;
  PGresult* result = PrepareAndRun(handle, name, text, values, prepared);
  if (prepared) {
    kept.Add(std::move(key), std::move(name));
    return result;
  }
  // The name is taken on the server connection the pooler chose: one where
  // this session prepared it in an earlier transaction. Requests go to
  // other server connections: nothing is prepared any more, and the
  // statement, which did not run, runs as text.
  if (idle && SqlState(result) == kNameTaken) {
    kept.TurnOff();
    Libpq.PQclear(result);
    return RunAsText(handle, text, values);
  }
  return result;
}

enum class Refusal { kNone, kMissing, kResultTypeChanged };

Refusal RefusalOf(const PGresult* result) {
  if (!result || Libpq.PQresultStatus(result) != PGRES_FATAL_ERROR) return Refusal::kNone;
  const std::string_view state = SqlState(result);
  if (state == kNoSuchStatement) return Refusal::kMissing;
  if (state == kNotSupported) {
    const char* primary = Libpq.PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (primary && std::string_view(primary) == kResultTypeChanged) {
      return Refusal::kResultTypeChanged;
    }
  }
  return Refusal::kNone;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

bool MayKeepPrepared(const std::string& text, bool hasValues, MarkerSyntax syntax) {
  static constexpr std::string_view kPlanned[] = {"select", "insert", "update", "delete",
                                                  "merge",  "with",   "values", "table"};
  const std::string word = FirstKeyword(text);
  bool planned = false;
  for (std::string_view w : kPlanned) planned = planned || word == w;
  if (!planned) return false;
  if (text.find(';') != std::string::npos && HoldsSeveralStatements(text, syntax)) return false;
  // Prepared, a $n without a value would be given a type and the statement
  // refused only when run, with another text than the server's for $n.
  return hasValues || text.find('$') == std::string::npos ||
         FindNumberedParameter(text, syntax) == std::string::npos;
}

PGresult* RunHostStatement(ServerSession& session, PGconn* handle, const std::string& text,
                           const std::vector<const ParameterValue*>& values,
                           const StatementReading& reading) {
  PreparedStatements& kept = session.Prepared();
  if (!kept.Enabled() || !Libpq.PQexecPrepared || !Libpq.PQresultErrorField) {
    return RunAsText(handle, text, values);
  }
  const PGTransactionStatusType state = Libpq.PQtransactionStatus(handle);
  if (state != PQTRANS_IDLE && state != PQTRANS_INTRANS) return RunAsText(handle, text, values);
  const bool idle = state == PQTRANS_IDLE;
  if (idle) kept.NoteIdle();
  if (kept.ReadingChanged(reading.encoding, reading.conformingStrings)) {
    kept.ForgetAll(/*deallocate=*/true);
  }
  if (idle && kept.HasPending()) Deallocate(handle, kept);
  std::string& key = kept.KeyBuffer();
  WriteKey(key, text, values);
  const std::string* name = kept.Find(key);
  if (!name) {
    if (!MayKeepPrepared(text, !values.empty(), reading.syntax) || !kept.SeenBefore(key)) {
      return RunAsText(handle, text, values);
    }
    return PrepareNew(kept, handle, idle, key, text, values);
  }
  if (kept.Path() == ServerPath::kPooled && !idle) return RunAsText(handle, text, values);
  PGresult* result = RunPrepared(handle, *name, values);
  switch (RefusalOf(result)) {
    case Refusal::kNone:
      return result;
    case Refusal::kMissing:
      // Through a pooler, another server connection had the request; on the
      // session's own, the host deallocated the driver's statements.
      if (kept.Path() == ServerPath::kPooled) {
        kept.TurnOff();
      } else {
        kept.ForgetAll(/*deallocate=*/false);
      }
      break;
    case Refusal::kResultTypeChanged:
      kept.Forget(key, /*deallocate=*/true);
      break;
  }
  // Inside a transaction block the server aborted the transaction: the
  // host reads why. Outside one nothing ran, and the statement runs again.
  if (!idle) return result;
  Libpq.PQclear(result);
  if (!kept.Enabled()) return RunAsText(handle, text, values);
  return PrepareNew(kept, handle, idle, key, text, values);
}

void NoteStatementForReuse(ServerSession& session, const char* commandTag, const std::string& text,
                           MarkerSyntax syntax) {
  PreparedStatements& kept = session.Prepared();
  if (!kept.Enabled() || !commandTag) return;
  const std::string_view tag(commandTag);
  if (tag == "ROLLBACK") {
    kept.NoteRollback();
  } else if (tag == "DEALLOCATE ALL" || tag == "DISCARD ALL") {
    kept.ForgetAll(/*deallocate=*/false);
  } else if (IsSchemaChangingTag(commandTag) || StartsWith(tag, "DEALLOCATE") ||
             (text.find(';') != std::string::npos && HoldsSeveralStatements(text, syntax))) {
    kept.NoteSchemaChange();
  }
}

}  // namespace bwk
