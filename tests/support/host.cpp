/*
 * Loads the driver's export once per process and builds drivers, connections and statement runs on
 * it, turning each failing result code into an exception. Connections are made in a chain:
 * DriverEntry, NewDriver, NewConnection, then ConnectAs with the server name from Env(). PgSide
 * stands apart from that chain and talks to the same test server through libpq directly.
 */
#include "tests/support/host.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "tests/support/shadow_catalogue.h"
#include "tests/support/test_env.h"
#include "tests/support/test_platform.h"

namespace bwk::test {
namespace {

std::string DriverPath() {
  // An environment variable that is set but empty counts as unset, and the built-in path is used.
  if (const char* path = std::getenv("BWK_DRIVER_PATH"); path && *path) return path;
  return BWK_DRIVER_PATH;
}

GetSQLDriverFunc LoadEntry() {
  return reinterpret_cast<GetSQLDriverFunc>(
      LoadLibraryExport(DriverPath(), "getSQLDriverPOSTGRESQL"));
}

void Check(SQLResult rc, const std::string& what, const std::string& error_text = {}) {
  if (rc != SQL_SUCCESS) {
    throw std::runtime_error(what + " returned " + std::to_string(rc) +
                             (error_text.empty() ? "" : ": " + error_text));
  }
}

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

}  // namespace

GetSQLDriverFunc DriverEntry() {
  // Initialised on the first call only. If loading throws, the static stays uninitialised and the
  // next call tries again.
  static const GetSQLDriverFunc entry = LoadEntry();
  return entry;
}

Held<ISQLDriver> NewDriver() {
  Held<ISQLDriver> driver;
  Check(DriverEntry()("libpq.so.5", "", driver.Out()), "getSQLDriverPOSTGRESQL");
  return driver;
}

Held<ISQLConnection> NewConnection() {
  Held<ISQLConnection> conn;
  // The temporary driver holder ends with this statement, so the connection must not depend on the
  // caller holding a driver.
  Check(NewDriver()->getSQLConnection(conn.Out()), "getSQLConnection");
  return conn;
}

Held<ISQLConnection> ConnectAs(const std::string& user, const std::string& password) {
  auto conn = NewConnection();
  const SQLResult rc = conn->connect(Env().ServerName().c_str(), user.c_str(), password.c_str());
  // The error text is read only after connect has returned its code, since C++ fixes no order for
  // evaluating arguments within one call.
  if (rc != SQL_SUCCESS) Check(rc, "connect as " + user, ErrorText(conn.get()));
  return conn;
}

Held<ISQLConnection> ConnectSuper() {
  return ConnectAs(Env().superuser, "");
}

Held<ISQLConnection> ConnectPass() {
  return ConnectAs(Env().passuser, Env().password);
}

std::uint32_t Execute(ISQLConnection* conn, const std::string& sql) {
  Held<ISQLCommand> command;
  Check(conn->getSQLCommand(command.Out()), "getSQLCommand", ErrorText(conn));
  // Declared after the command, so it is destroyed first: the cursor goes before the command that
  // produced it.
  Held<ISQLCursor> cursor;
  const SQLResult rc = command->executeImmediate(sql.c_str(), cursor.Out());
  if (rc != SQL_SUCCESS) Check(rc, "executeImmediate " + sql, ErrorText(command.get()));
  std::uint32_t rows = 0;
  Check(command->getRowsAffected(&rows), "getRowsAffected", ErrorText(command.get()));
  return rows;
}

PgSide::PgSide() {
  const TestEnv& env = Env();
  // Keys and values pair up by position, and both arrays end with a null pointer, where libpq
  // stops reading.
  const char* keys[] = {"host", "port", "dbname", "user", "options", nullptr};
  const char* values[] = {env.host.c_str(),      env.port.c_str(), env.database.c_str(),
                          env.superuser.c_str(), SideOptions(),    nullptr};
  conn_ = PQconnectdbParams(keys, values, 0);
  if (PQstatus(conn_) != CONNECTION_OK) {
    // The message is copied because PQfinish frees the memory it points into. PQfinish is needed
    // even after a failed connect, and the destructor will not run once this constructor throws.
    std::string error = PQerrorMessage(conn_);
    PQfinish(conn_);
    throw std::runtime_error("side connection: " + error);
  }
}

PgSide::~PgSide() {
  PQfinish(conn_);
}

void PgSide::Exec(const std::string& sql) {
  PgResult result(PQexec(conn_, sql.c_str()), &PQclear);
  // A null result from PQexec reads as a fatal error here, so it ends in the throw too.
  const auto status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw std::runtime_error("side statement " + sql + ": " + PQerrorMessage(conn_));
  }
}

std::string PgSide::Value(const std::string& sql) {
  PgResult result(PQexec(conn_, sql.c_str()), &PQclear);
  // A statement that returns no row set, such as an UPDATE without RETURNING, is refused here just
  // like an empty result.
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) < 1) {
    throw std::runtime_error("side query " + sql + " gave no row: " + PQerrorMessage(conn_));
  }
  // The text is copied into the string before PQclear frees the result.
  return PQgetvalue(result.get(), 0, 0);
}

}  // namespace bwk::test
