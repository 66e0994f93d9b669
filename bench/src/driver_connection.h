// The driver as every driver client of the bench opens it, as a host does:
// the library loaded (once a process), a driver object, and a connection to
// the bench's server; and the checks of its calls.
#ifndef BWK_BENCH_DRIVER_CONNECTION_H
#define BWK_BENCH_DRIVER_CONNECTION_H

#include <string>

#include "dbxpress.h"
#include "hostkit/error_text.h"
#include "hostkit/held.h"

namespace bwk::bench {

// Throws std::runtime_error with the object's error text when `rc` is not
// SQL_SUCCESS; the text is built only then, as this runs for every value.
template <class T>
void CheckDriver(SQLResult rc, T* object, const char* what) {
  if (rc != SQL_SUCCESS) hostkit::Check(rc, object, std::string("driver: ") + what);
}

struct DriverConnection {
  hostkit::Held<ISQLDriver> driver;
  hostkit::Held<ISQLConnection> connection;
};

// Connects to the server of CurrentSettings(); throws std::runtime_error.
DriverConnection ConnectToServer();

// The process id of the server backend that serves `command`'s connection.
int DriverBackendPid(ISQLCommand* command);

}  // namespace bwk::bench

#endif  // BWK_BENCH_DRIVER_CONNECTION_H
