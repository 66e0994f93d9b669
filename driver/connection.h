// A host's connection: one server connection at a time, its options, its
// transaction, and what it has learned of the server's catalogue.
#ifndef BWK_DRIVER_CONNECTION_H
#define BWK_DRIVER_CONNECTION_H

#include <cstdint>
#include <string>

#include "dbxpress.h"
#include "driver/driver.h"
#include "driver/ref_counted.h"
#include "session/server_session.h"
#include "session/transaction_call.h"

namespace bwk {

class TBWKISQLConnection final : public RefCounted<ISQLConnection> {
 public:
  explicit TBWKISQLConnection(Ref<TBWKISQLDriver> driver);

  SQLResult DBX_CALL connect(const char* ServerName, const char* UserName,
                             const char* Password) override;
  SQLResult DBX_CALL disconnect() override;
  SQLResult DBX_CALL getSQLCommand(ISQLCommand** Comm) override;
  SQLResult DBX_CALL getSQLMetaData(ISQLMetaData** MetaData) override;
  SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) override;
  SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                               std::int16_t* Length) override;
  SQLResult DBX_CALL beginTransaction(std::uintptr_t TranID) override;
  SQLResult DBX_CALL commit(std::uintptr_t TranID) override;
  SQLResult DBX_CALL rollback(std::uintptr_t TranID) override;
  SQLResult DBX_CALL getErrorMessage(char* Error) override;
  SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) override;

  // The server side of this connection, which commands, cursors and
  // metadata objects reach through their connection.
  ServerSession& Session() { return session_; }

  // The level the next beginTransaction asks for: 0 never set, 1 read
  // committed, 2 repeatable read (the host's names). Stored because GetOption and the metadata
  // object answer it.
  std::uint8_t IsolationLevel() const { return isolationLevel_; }

  std::string ErrorText;

 private:
  ~TBWKISQLConnection() override;
  SQLResult ServerVersionOption(char* value, std::int16_t maxLength, std::int16_t* length);
  SQLResult RunTransaction(TransactionCall call, const char* sql);

  Ref<TBWKISQLDriver> driver_;  // held so that the driver outlives its connections
  ServerSession session_;
  // Option 1: stored and answered inverted, as hosts expect; the driver
  // itself always blocks.
  std::uint8_t blockingMode_ = 0;
  std::uint8_t isolationLevel_ = 0;
};

}  // namespace bwk

#endif  // BWK_DRIVER_CONNECTION_H
