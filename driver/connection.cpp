#include "driver/connection.h"

#include <cstring>

#include "common/messages.h"
#include "convert/server_name.h"
#include "driver/bounded_text.h"
#include "driver/command.h"
#include "driver/error_message_copy.h"
#include "driver/interface_guard.h"
#include "driver/metadata.h"
#include "driver/server_call.h"
#include "libpq/load_failure.h"
#include "libpq/loader.h"
#include "session/run_query.h"
#include "session/transaction_call.h"

namespace bwk {

TBWKISQLConnection::TBWKISQLConnection(Ref<TBWKISQLDriver> driver) : driver_(std::move(driver)) {}

TBWKISQLConnection::~TBWKISQLConnection() = default;

SQLResult TBWKISQLConnection::connect(const char* ServerName, const char* UserName,
                                      const char* Password) {
  // Closing the server connection open now lets a stream in flight run to
  // its end first: a wait like any other.
  ServerWait wait(session_);
  return Guarded(ErrorText, [&]() -> Status {
    if (Status loaded = LoadLibpq(); !loaded.Ok()) {
      // A file the system would not load (a library it needs is missing)
      // says so, and no more that the file was not found.
      const std::string& reason = loaded.Message();
      if (IsLoadFailureText(reason)) return loaded;
      // Else the message hosts know, and then why the loader refused, so
      // that a file found but refused is not taken for a missing one.
      std::string text = FormatMessage(kMsgLibpqNotFound, LibpqFileName);
      if (!reason.empty() && reason != text) text += " " + reason;
      return Status::Error(std::move(text));
    }
    // A second connect does not leave the first server connection open,
    // whether the new one opens or not.
    Result<ServerAddress> address = ParseServerName(ServerName ? ServerName : "");
    if (!address.Ok()) {
      session_.Close();
      return Status::Error(FormatMessage(kMsgConnectFailed, address.Failure().Message()));
    }
    Status opened = session_.Open(*address, UserName ? UserName : "", Password ? Password : "");
    if (!opened.Ok()) return Status::Error(FormatMessage(kMsgConnectFailed, opened.Message()));
    return {};
  });
}

SQLResult TBWKISQLConnection::disconnect() {
  {
    // Closing lets a stream in flight run to its end first: a wait too.
    ServerWait wait(session_);
    session_.Close();
  }
  ErrorText.clear();
  return SQL_SUCCESS;
}

SQLResult TBWKISQLConnection::getSQLCommand(ISQLCommand** Comm) {
  if (!Comm) return SQL_ERROR;
  *Comm = nullptr;
  return Guarded(ErrorText, [&] {
    *Comm = new TBWKISQLCommand(Ref<TBWKISQLConnection>::Share(this));
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLConnection::getSQLMetaData(ISQLMetaData** MetaData) {
  if (!MetaData) return SQL_ERROR;
  *MetaData = nullptr;
  return Guarded(ErrorText, [&] {
    *MetaData = new TBWKISQLMetaData(Ref<TBWKISQLConnection>::Share(this));
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLConnection::SetOption(std::int32_t Option, std::intptr_t Value) {
  switch (Option) {
    case connBlockingMode:
      blockingMode_ = static_cast<std::uint8_t>(Value);
      break;
    case connIsolationLevel:
      if (Value == 0) isolationLevel_ = 1;
      if (Value == 1) isolationLevel_ = 2;
      if (Value == 2) {
        ErrorText = MessageText(kMsgIsolationNotSupported);
        return DBXERR_INVALIDISOLATIONLEVEL;
      }
      break;
    default:
      break;
  }
  return SQL_SUCCESS;
}

SQLResult TBWKISQLConnection::GetOption(std::int32_t Option, void* PropValue,
                                        std::int16_t MaxLength, std::int16_t* Length) {
  switch (Option) {
    case connBlockingMode: {
      if (!PropValue || !Length) return SQL_ERROR;
      *static_cast<std::uint8_t*>(PropValue) = blockingMode_ ^ 1u;
      *Length = 1;
      return SQL_SUCCESS;
    }
    case connIsolationLevel: {
      if (!PropValue) return SQL_ERROR;
      std::int32_t level = isolationLevel_ == 2 ? 1 : 0;
      std::memcpy(PropValue, &level, sizeof level);
      return SQL_SUCCESS;
    }
    case connNativeHandle: {
      if (!PropValue || !Length) return SQL_ERROR;
      PGconn* handle = session_.NativeHandle();
      std::memcpy(PropValue, &handle, sizeof handle);
      *Length = sizeof handle;
      return SQL_SUCCESS;
    }
    case connServerVersion:
      return ServerVersionOption(static_cast<char*>(PropValue), MaxLength, Length);
    case connDatabaseName: {
      if (!PropValue || !Length) return SQL_ERROR;
      const std::string& name = session_.DatabaseName();
      CopyOptionText(name, static_cast<char*>(PropValue), MaxLength);
      *Length = static_cast<std::int16_t>(std::min<std::size_t>(name.size() + 1, 32767));
      return SQL_SUCCESS;
    }
    default:
      return SQL_SUCCESS;
  }
}

SQLResult TBWKISQLConnection::ServerVersionOption(char* value, std::int16_t maxLength,
                                                  std::int16_t* length) {
  if (!value || !length) return SQL_ERROR;
  if (!session_.IsOpen()) {
    *length = 0;
    return SQL_ERROR;
  }
  return GuardedServerCall(session_, ErrorText, [&] {
    // A statement that fails leaves its reason in the error text but does
    // not fail the option: it answers an empty text.
    Result<std::string> version = session_.VersionText();
    if (!version.Ok()) Report(version.Failure(), ErrorText);
    const std::string& text = version.Ok() ? *version : std::string();
    *length = static_cast<std::int16_t>(CopyOptionText(text, value, maxLength) + 1);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLConnection::beginTransaction(std::uintptr_t) {
  // The host's "repeatable read" is snapshot isolation, which the server
  // calls REPEATABLE READ; its SERIALIZABLE adds serialization failures that
  // a host written for snapshot isolation does not expect.
  // Nothing but the transaction's own settings: a session setting made here
  // would outlive the transaction, on a pooler's server connection that
  // other clients get next.
  return RunTransaction(TransactionCall::kBegin,
                        isolationLevel_ == 2
                            ? "BEGIN; SET TRANSACTION ISOLATION LEVEL REPEATABLE READ;"
                            : "BEGIN; SET TRANSACTION ISOLATION LEVEL READ COMMITTED;");
}

SQLResult TBWKISQLConnection::RunTransaction(TransactionCall call, const char* sql) {
  return GuardedServerCall(session_, ErrorText, [&]() -> Status {
    ErrorText.clear();
    Result<std::string> warnings = RunTransactionCall(session_, call, sql);
    if (!warnings.Ok()) {
      // A commit the server turned into a rollback undid the schema changes
      // made inside the transaction too.
      if (call == TransactionCall::kCommit) {
        session_.Schema().NoteRollback();
        session_.Prepared().NoteRollback();
      }
      return std::move(warnings).Failure();
    }
    // Done: the error text carries what the server warned of, if anything.
    ErrorText = std::move(warnings).Value();
    return {};
  });
}

SQLResult TBWKISQLConnection::commit(std::uintptr_t) {
  return RunTransaction(TransactionCall::kCommit, "COMMIT;");
}

SQLResult TBWKISQLConnection::rollback(std::uintptr_t) {
  // Schema changes made inside the transaction are undone with it.
  session_.Schema().NoteRollback();
  session_.Prepared().NoteRollback();
  return RunTransaction(TransactionCall::kRollback, "ROLLBACK;");
}

SQLResult TBWKISQLConnection::getErrorMessage(char* Error) {
  return CopyErrorText(ErrorText, Error);
}

SQLResult TBWKISQLConnection::getErrorMessageLen(std::uint16_t* ErrorLen) {
  return ReportErrorLength(ErrorText, ErrorLen);
}

}  // namespace bwk
