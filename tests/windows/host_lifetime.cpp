// A Windows host that ends its use of the driver in one of the ways hosts
// do, in a process of its own:
//
//   bwk_host_lifetime MODE DRIVER SERVER USER
//
//   unload       releases every object, unloads the driver with FreeLibrary,
//                loads it again, connects and reads again, unloads again
//   unload-open  unloads the driver with FreeLibrary while a connection, a
//                command and a cursor are still held (never released), and
//                goes on for a few seconds, while the driver's thread that
//                watches open connections would wake in code unloaded
//   exit-open    returns from main with a connection, a command and a cursor
//                still held, so the driver is detached at process exit
//
// It prints "done" as its last line and exits with 0 when every step worked;
// a crash or a hang of the driver's start or stop shows as another status,
// a missing "done" or the test's timeout.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dbxpress.h"

namespace {

struct Session {
  ISQLDriver* driver = nullptr;
  ISQLConnection* connection = nullptr;
  ISQLCommand* command = nullptr;
  ISQLCursor* cursor = nullptr;

  void Release() {
    if (cursor) cursor->_Release();
    if (command) command->_Release();
    if (connection) connection->_Release();
    if (driver) driver->_Release();
    *this = {};
  }
};

HMODULE Load(const char* path, GetSQLDriverFunc& entry) {
  HMODULE library = ::LoadLibraryA(path);
  if (!library) {
    std::printf("LoadLibrary %s failed: %lu\n", path, ::GetLastError());
    return nullptr;
  }
  entry = reinterpret_cast<GetSQLDriverFunc>(
      reinterpret_cast<void*>(::GetProcAddress(library, "getSQLDriverPOSTGRESQL")));
  if (!entry) std::printf("no getSQLDriverPOSTGRESQL\n");
  return entry ? library : nullptr;
}

// Connects, runs "select 40 + 2" and reads its one value, leaving every
// object open in `session`.
bool Open(GetSQLDriverFunc entry, const char* server, const char* user, Session& session) {
  if (entry("libpq.dll", "", &session.driver) != SQL_SUCCESS ||
      session.driver->getSQLConnection(&session.connection) != SQL_SUCCESS) {
    std::printf("no connection object\n");
    return false;
  }
  if (session.connection->connect(server, user, "") != SQL_SUCCESS) {
    char text[1024] = {};
    std::uint16_t length = 0;
    if (session.connection->getErrorMessageLen(&length) == SQL_SUCCESS && length < sizeof text) {
      session.connection->getErrorMessage(text);
    }
    std::printf("connect failed: %s\n", text);
    return false;
  }
  std::int32_t value = 0;
  std::int32_t isNull = 0;
  if (session.connection->getSQLCommand(&session.command) != SQL_SUCCESS ||
      session.command->executeImmediate("select 40 + 2", &session.cursor) != SQL_SUCCESS ||
      !session.cursor || session.cursor->next() != SQL_SUCCESS ||
      session.cursor->getLong(1, &value, &isNull) != SQL_SUCCESS || value != 42) {
    std::printf("the query did not give 42\n");
    return false;
  }
  std::printf("read %d\n", value);
  return true;
}

int Unload(const char* driverPath, const char* server, const char* user) {
  for (int round = 1; round <= 2; ++round) {
    GetSQLDriverFunc entry = nullptr;
    HMODULE library = Load(driverPath, entry);
    Session session;
    if (!library || !Open(entry, server, user, session)) return 1;
    session.Release();
    if (!::FreeLibrary(library)) {
      std::printf("FreeLibrary failed: %lu\n", ::GetLastError());
      return 1;
    }
    std::printf("unloaded, round %d\n", round);
  }
  return 0;
}

int UnloadOpen(const char* driverPath, const char* server, const char* user) {
  GetSQLDriverFunc entry = nullptr;
  HMODULE library = Load(driverPath, entry);
  Session session;  // left open on purpose: the host never releases it
  if (!library || !Open(entry, server, user, session)) return 1;
  if (!::FreeLibrary(library)) {
    std::printf("FreeLibrary failed: %lu\n", ::GetLastError());
    return 1;
  }
  ::Sleep(2500);
  std::printf("unloaded with objects open\n");
  return 0;
}

int ExitOpen(const char* driverPath, const char* server, const char* user) {
  GetSQLDriverFunc entry = nullptr;
  HMODULE library = Load(driverPath, entry);
  Session session;  // left open on purpose: the process ends with it
  if (!library || !Open(entry, server, user, session)) return 1;
  std::printf("exiting with objects open\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s unload|unload-open|exit-open DRIVER SERVER USER\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  int status = 2;
  if (mode == "unload") status = Unload(argv[2], argv[3], argv[4]);
  if (mode == "unload-open") status = UnloadOpen(argv[2], argv[3], argv[4]);
  if (mode == "exit-open") status = ExitOpen(argv[2], argv[3], argv[4]);
  if (status == 0) std::printf("done\n");
  std::fflush(stdout);
  return status;
}
