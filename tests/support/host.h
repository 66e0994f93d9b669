// What a host does with the driver, for the integration tests: load the
// library with dlopen, take the export, make drivers and connections, run
// statements, read error texts. Helpers throw std::runtime_error with the
// driver's error text when a step fails, which GoogleTest reports as a
// failure of the test.
#ifndef BWK_TESTS_SUPPORT_HOST_H
#define BWK_TESTS_SUPPORT_HOST_H

#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbxpress.h"
#include "hostkit/error_text.h"
#include "hostkit/held.h"

namespace bwk::test {

using hostkit::ErrorText;
using hostkit::Held;

// The library's export, from the library at BWK_DRIVER_PATH (environment,
// else the path the build passed in). Loaded once and never unloaded.
GetSQLDriverFunc DriverEntry();

Held<ISQLDriver> NewDriver();
// A connection that is not connected yet. The connection keeps its driver.
Held<ISQLConnection> NewConnection();
Held<ISQLConnection> ConnectAs(const std::string& user, const std::string& password);
Held<ISQLConnection> ConnectSuper();  // no password: the password file gives it
Held<ISQLConnection> ConnectPass();   // the password user, with its password

// Runs one statement through a fresh command and returns the rows it
// affected. A cursor the statement produced is released unread.
std::uint32_t Execute(ISQLConnection* conn, const std::string& sql);

// Looks at the server past the driver: libpq, as the superuser.
class PgSide {
 public:
  PgSide();
  ~PgSide();
  PgSide(const PgSide&) = delete;
  PgSide& operator=(const PgSide&) = delete;

  void Exec(const std::string& sql);
  // Row 0, column 0 of a query's result; "" for NULL.
  std::string Value(const std::string& sql);
  PGconn* conn() const { return conn_; }

 private:
  PGconn* conn_;
};

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_HOST_H
