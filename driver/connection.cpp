#include "driver/connection.h"

#include <cstring>

#include "common/messages.h"
#include "driver/command.h"
#include "driver/error_text.h"
#include "driver/interface_guard.h"
#include "driver/metadata.h"
#include "libpq/loader.h"
#include "utils/connect_server.h"
#include "utils/run_query.h"
#include "utils/server_name.h"

namespace bwk {

std::size_t CopyBounded(const std::string& text, char* out, std::int16_t maxLength) {
  std::size_t n = std::min<std::size_t>(text.size(), maxLength > 0 ? maxLength : 0);
  text.copy(out, n);
  out[n] = '\0';
  return n;
}

TBWKISQLConnection::TBWKISQLConnection(Ref<TBWKISQLDriver> driver)
    : Driver(std::move(driver)), BlobSize(Driver->BlobSize()) {}

TBWKISQLConnection::~TBWKISQLConnection() {
  CloseServerConnection();
}

void TBWKISQLConnection::CloseServerConnection() {
  if (ConnHandle) Libpq.PQfinish(ConnHandle);
  ConnHandle = nullptr;
  Schema.Clear();
}

SQLResult TBWKISQLConnection::connect(const char* ServerName, const char* UserName,
                                      const char* Password) {
  return Guarded(ErrorText, [&]() -> SQLResult {
    if (!LoadLibpq()) {
      ErrorText = FormatMessage(kMsgLibpqNotFound, LibpqFileName);
      return SQL_ERROR;
    }
    // A second connect must not leave the first server connection open.
    CloseServerConnection();
    ServerAddress address = ParseServerName(ServerName ? ServerName : "");
    if (!ConnectServer(ConnHandle, address, UserName ? UserName : "", Password ? Password : "",
                       ErrorText)) {
      ErrorText = FormatMessage(kMsgConnectFailed, ErrorText);
      return SQL_ERROR;
    }
    DatabaseName = address.Database;
    ServerVersion = Libpq.PQserverVersion(ConnHandle);
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLConnection::disconnect() {
  CloseServerConnection();
  DatabaseName.clear();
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
    case kConnBlockingMode:
      BlockingMode = static_cast<std::uint8_t>(Value);
      break;
    case kConnBlobSize:
      BlobSize = static_cast<std::int32_t>(Value);
      break;
    case kConnIsolationLevel:
      if (Value == 0) IsolationLevel = 1;
      if (Value == 1) IsolationLevel = 2;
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
    case kConnBlockingMode: {
      if (!PropValue || !Length) return SQL_ERROR;
      *static_cast<std::uint8_t*>(PropValue) = BlockingMode ^ 1u;
      *Length = 1;
      return SQL_SUCCESS;
    }
    case kConnIsolationLevel: {
      if (!PropValue) return SQL_ERROR;
      std::int32_t level = IsolationLevel == 2 ? 1 : 0;
      std::memcpy(PropValue, &level, sizeof level);
      return SQL_SUCCESS;
    }
    case kConnNativeHandle: {
      if (!PropValue || !Length) return SQL_ERROR;
      std::memcpy(PropValue, &ConnHandle, sizeof ConnHandle);
      *Length = sizeof ConnHandle;
      return SQL_SUCCESS;
    }
    case kConnServerVersion:
      return ServerVersionOption(static_cast<char*>(PropValue), MaxLength, Length);
    case kConnDatabaseName: {
      if (!PropValue || !Length) return SQL_ERROR;
      CopyBounded(DatabaseName, static_cast<char*>(PropValue), MaxLength);
      *Length = static_cast<std::int16_t>(std::min<std::size_t>(DatabaseName.size() + 1, 32767));
      return SQL_SUCCESS;
    }
    default:
      return SQL_SUCCESS;
  }
}

SQLResult TBWKISQLConnection::ServerVersionOption(char* value, std::int16_t maxLength,
                                                  std::int16_t* length) {
  if (!value || !length) return SQL_ERROR;
  if (!ConnHandle) {
    *length = 0;
    return SQL_ERROR;
  }
  ResultPtr result;
  std::string version;
  if (RunQuery(ConnHandle, "select version() as version;", kAcceptTuplesOk, result, ErrorText) &&
      Libpq.PQntuples(result.get()) > 0) {
    version = Libpq.PQgetvalue(result.get(), 0, 0);
  }
  *length = static_cast<std::int16_t>(CopyBounded(version, value, maxLength) + 1);
  return SQL_SUCCESS;
}

bool TBWKISQLConnection::NeedsOwnTransaction() const {
  return !InTransaction && Libpq.PQtransactionStatus(ConnHandle) == PQTRANS_IDLE;
}

SQLResult TBWKISQLConnection::beginTransaction(std::uintptr_t) {
  return Guarded(ErrorText, [&] {
    std::string sql = "BEGIN; SET DATESTYLE TO ISO; SET TRANSACTION ISOLATION LEVEL ";
    sql += IsolationLevel == 2 ? "SERIALIZABLE;" : "READ COMMITTED;";
    if (!RunStatement(ConnHandle, sql, kAcceptCommandOk, ErrorText)) return SQL_ERROR;
    InTransaction = true;
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLConnection::EndTransaction(const char* statement) {
  return Guarded(ErrorText, [&] {
    if (!RunStatement(ConnHandle, statement, kAcceptCommandOk, ErrorText)) return SQL_ERROR;
    InTransaction = false;
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLConnection::commit(std::uintptr_t) {
  return EndTransaction("COMMIT;");
}

SQLResult TBWKISQLConnection::rollback(std::uintptr_t) {
  // Schema changes made inside the transaction are undone with it.
  Schema.NoteStatement("ROLLBACK", {});
  return EndTransaction("ROLLBACK;");
}

SQLResult TBWKISQLConnection::getErrorMessage(char* Error) {
  return CopyErrorText(ErrorText, Error);
}

SQLResult TBWKISQLConnection::getErrorMessageLen(std::uint16_t* ErrorLen) {
  return ReportErrorLength(ErrorText, ErrorLen);
}

}  // namespace bwk
