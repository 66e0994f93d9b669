#include "driver/command.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/messages.h"
#include "convert/parameter_markers.h"
#include "driver/cursor.h"
#include "driver/error_message_copy.h"
#include "driver/interface_guard.h"
#include "driver/server_call.h"
#include "session/client_copy.h"
#include "session/run_query.h"
#include "session/statement_parameters.h"
#include "session/statement_reuse.h"
#include "session/transaction_call.h"

namespace bwk {

TBWKISQLCommand::TBWKISQLCommand(Ref<TBWKISQLConnection> connection)
    : Connection(std::move(connection)) {}

SQLResult TBWKISQLCommand::SetOption(std::int32_t Option, std::intptr_t Value) {
  switch (Option) {
    case commRowsetSize:
      // Rows come from a whole result or a stream the driver sizes itself;
      // a host's row-set size changes nothing and is not kept.
      break;
    case commBlockRead:
      BlockRead = static_cast<std::uint8_t>(Value);
      break;
    case commBlockWrite:
      BlockWrite = static_cast<std::uint8_t>(Value);
      break;
    case commFetchChunkRows:
      FetchChunkRows = static_cast<std::int32_t>(std::max<std::intptr_t>(Value, 0));
      break;
    case commStoredProc:
      if (static_cast<std::uint8_t>(Value) == 1) {
        ErrorText = MessageText(kMsgNoStoredProcedures);
      }
      return DBXERR_NOTSUPPORTED;
    default:
      break;
  }
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCommand::GetOption(std::int32_t Option, void* PropValue, std::int16_t,
                                     std::int16_t*) {
  auto writeFlag = [PropValue](bool flag) {
    if (!PropValue) return SQL_ERROR;
    std::int32_t v = flag ? 1 : 0;
    std::memcpy(PropValue, &v, sizeof v);
    return SQL_SUCCESS;
  };
  switch (Option) {
    case commBlockRead:
      return writeFlag(BlockRead);
    case commBlockWrite:
      return writeFlag(BlockWrite);
    case commFetchChunkRows:
      if (!PropValue) return SQL_ERROR;
      std::memcpy(PropValue, &FetchChunkRows, sizeof FetchChunkRows);
      return SQL_SUCCESS;
    case commParamCount:
      if (!PropValue) return SQL_ERROR;
      return Guarded(ErrorText, [&] {
        auto count = static_cast<std::int32_t>(MarkerCount());
        std::memcpy(PropValue, &count, sizeof count);
        return SQL_SUCCESS;
      });
    case commNativeHandle: {
      // The whole pointer: a 32-bit write would cut it on 64-bit hosts.
      if (!PropValue) return SQL_ERROR;
      PGconn* handle = Connection->Session().NativeHandle();
      std::memcpy(PropValue, &handle, sizeof handle);
      return SQL_SUCCESS;
    }
    default:
      return SQL_SUCCESS;
  }
}

SQLResult TBWKISQLCommand::getParameter(std::uint16_t, std::uint16_t, void*, std::int32_t,
                                        std::int32_t* IsBlank) {
  if (!IsBlank) return SQL_ERROR;
  *IsBlank = 1;
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCommand::prepare(const char* SQL, std::uint16_t) {
  return Guarded(ErrorText, [&] {
    // The same text again (a query re-run with new values) keeps its
    // parameters and costs no copy.
    const std::string_view text = SQL ? SQL : "";
    if (text != SQLText) {
      Parameters.clear();
      SQLText.assign(text);
    }
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLCommand::execute(ISQLCursor** Cursor) {
  if (!Cursor) return SQL_ERROR;
  return GuardedServerCall(Connection->Session(), ErrorText, [&]() -> Status {
    *Cursor = nullptr;
    RowsAffected = 0;
    PGconn* handle = Connection->Session().Handle();
    if (!handle) return Status::Error(std::string(MessageText(kMsgNoConnHandle)));
    // Without parameters the text goes exactly as written.
    std::string numbered;
    std::vector<const ParameterValue*> values;
    if (!Parameters.empty()) {
      if (Status bound = BindParameters(numbered, values); !bound.Ok()) return bound;
    }
    if (FetchChunkRows > 0 && RowStream::Applies(SQLText, MarkerSyntaxOf(handle))) {
      return ExecuteStreaming(handle, Cursor, numbered, values);
    }
    return ExecuteWhole(handle, Cursor, numbered, values);
  });
}

Status TBWKISQLCommand::ExecuteWhole(PGconn* handle, ISQLCursor** Cursor,
                                     const std::string& numbered,
                                     const std::vector<const ParameterValue*>& values) {
  ServerSession& session = Connection->Session();
  // How the text reads under the settings it is sent with, for running it
  // and for what it means afterwards.
  const StatementReading reading = ReadingOf(handle);
  const MarkerSyntax syntax = reading.syntax;
  ResultPtr result(
      RunHostStatement(session, handle, values.empty() ? SQLText : numbered, values, reading));
  if (!result) return StatementFailureAsGiven(Libpq.PQerrorMessage(handle));
  session.Schema().NoteStatement(Libpq.PQcmdStatus(result.get()), SQLText, syntax);
  NoteStatementForReuse(session, Libpq.PQcmdStatus(result.get()), SQLText, syntax);
  switch (Libpq.PQresultStatus(result.get())) {
    case PGRES_EMPTY_QUERY:
      return Status::Error(std::string(MessageText(kMsgQueryEmpty)));
    case PGRES_COMMAND_OK: {
      if (CommitWasRolledBack(Libpq.PQcmdStatus(result.get()), SQLText, syntax)) {
        return Status::Error(std::string(kRolledBackText));
      }
      const char* tuples = Libpq.PQcmdTuples(result.get());
      if (tuples && *tuples) RowsAffected = std::strtoul(tuples, nullptr, 10);
      return {};
    }
    case PGRES_TUPLES_OK: {
      Result<ISQLCursor*> cursor = TBWKISQLCursor::ForCommand(Connection, std::move(result));
      if (!cursor.Ok()) return std::move(cursor).Failure();
      *Cursor = *cursor;
      return {};
    }
    case PGRES_COPY_IN:
    case PGRES_COPY_OUT:
    case PGRES_COPY_BOTH:
      return EndClientCopy(handle, std::move(result));
    default:
      return StatementFailureAsGiven(Libpq.PQresultErrorMessage(result.get()));
  }
}

Status TBWKISQLCommand::ExecuteStreaming(PGconn* handle, ISQLCursor** Cursor,
                                         const std::string& numbered,
                                         const std::vector<const ParameterValue*>& values) {
  const std::string& sent = values.empty() ? SQLText : numbered;
  // Prepared, a $n with no parameter would be given a type and the
  // statement refused only at its first row; read whole, the server
  // refuses it at once, as without the option.
  if (values.empty() &&
      FindNumberedParameter(SQLText, MarkerSyntaxOf(handle)) != std::string::npos) {
    return ExecuteWhole(handle, Cursor, numbered, values);
  }
  // The columns are learned before any row, from the unnamed statement,
  // which the next statement replaces; prepared with the parameters' types,
  // it is described as it will run.
  ResultPtr described(DescribeWithParameters(handle, sent, values));
  if (!described) return StatementFailureAsGiven(Libpq.PQerrorMessage(handle));
  if (Libpq.PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
    // An empty text is reported as the whole read reports it.
    if (Libpq.PQresultStatus(described.get()) == PGRES_EMPTY_QUERY) {
      return ExecuteWhole(handle, Cursor, numbered, values);
    }
    return StatementFailureAsGiven(Libpq.PQresultErrorMessage(described.get()));
  }
  // No rows to stream (an insert, SELECT INTO, a utility statement).
  if (Libpq.PQnfields(described.get()) == 0) {
    return ExecuteWhole(handle, Cursor, numbered, values);
  }
  Result<ISQLCursor*> cursor =
      TBWKISQLCursor::ForStream(Connection, std::move(described), sent, values, FetchChunkRows);
  if (!cursor.Ok()) return std::move(cursor).Failure();
  *Cursor = *cursor;
  return {};
}

SQLResult TBWKISQLCommand::executeImmediate(const char* SQL, ISQLCursor** Cursor) {
  SQLResult r = prepare(SQL, 0);
  return r == SQL_SUCCESS ? execute(Cursor) : r;
}

SQLResult TBWKISQLCommand::getNextCursor(ISQLCursor**) {
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCommand::getRowsAffected(std::uint32_t* Rows) {
  if (!Rows) return SQL_ERROR;
  *Rows = RowsAffected;
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCommand::close() {
  SQLText.clear();
  Parameters.clear();
  RowsAffected = 0;
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCommand::getErrorMessage(char* Error) {
  return CopyErrorText(ErrorText, Error);
}

SQLResult TBWKISQLCommand::getErrorMessageLen(std::uint16_t* ErrorLen) {
  return ReportErrorLength(ErrorText, ErrorLen);
}

}  // namespace bwk
