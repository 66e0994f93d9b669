/*
 * Opens the driver and its connection for the bench, and asks the server which process serves a
 * command. Each step needs the one before: the library entry makes the driver, the driver makes
 * the connection, and that is then connected. The Held members own the objects, so a throw midway
 * releases what was already obtained.
 */
#include "bench/src/driver_connection.h"

#include <cstdint>
#include <stdexcept>

#include "bench/src/settings.h"
#include "hostkit/driver_library.h"

namespace bwk::bench {
namespace {

GetSQLDriverFunc LoadEntry(const std::string& path) {
  std::string error;
  const GetSQLDriverFunc entry = hostkit::LoadDriverEntry(path, error);
  if (!entry) throw std::runtime_error("driver: " + error);
  return entry;
}

}  // namespace

DriverConnection ConnectToServer() {
  const Settings& s = CurrentSettings();
  // Loaded on the first call and kept for the process, so a later change of driverPath has no
  // effect. If loading throws, the next call tries again.
  static const GetSQLDriverFunc entry = LoadEntry(s.driverPath);
  DriverConnection opened;
  std::string error;
  opened.driver = hostkit::NewDriver(entry, "libpq.so.5", "", error);
  if (!opened.driver) throw std::runtime_error("driver: " + error);
  if (opened.driver->getSQLConnection(opened.connection.Out()) != SQL_SUCCESS) {
    throw std::runtime_error("driver: getSQLConnection failed");
  }
  CheckDriver(opened.connection->connect(s.ServerName().c_str(), s.user.c_str(), ""),
              opened.connection.get(), "connect");
  return opened;
}

int DriverBackendPid(ISQLCommand* command) {
  hostkit::Held<ISQLCursor> cursor;
  CheckDriver(command->executeImmediate("select pg_backend_pid()", cursor.Out()), command,
              "executeImmediate");
  std::int32_t pid = 0, blank = 0;
  // The cursor starts before its first row, so next must succeed before getLong can read.
  CheckDriver(cursor->next(), cursor.get(), "next");
  CheckDriver(cursor->getLong(1, &pid, &blank), cursor.get(), "getLong");
  return pid;
}

}  // namespace bwk::bench
