// A host that does one thing in a fresh process: loads the driver, connects
// once, and prints the result code and the connection's error text. The
// integration tests run it where the client library in the driver's search
// places is one the loader must refuse, which a process that has loaded the
// library already cannot show.
//
//   bwk_connect_probe DRIVER SERVER USER
#include <dlfcn.h>

#include <cstdio>
#include <vector>

#include "dbxpress.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DRIVER SERVER USER\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto entry = reinterpret_cast<GetSQLDriverFunc>(dlsym(library, "getSQLDriverPOSTGRESQL"));
  ISQLDriver* driver = nullptr;
  ISQLConnection* connection = nullptr;
  if (!entry || entry(nullptr, nullptr, &driver) != SQL_SUCCESS ||
      driver->getSQLConnection(&connection) != SQL_SUCCESS) {
    std::fprintf(stderr, "no connection object\n");
    return 2;
  }
  const SQLResult rc = connection->connect(argv[2], argv[3], "");
  std::uint16_t length = 0;
  connection->getErrorMessageLen(&length);
  std::vector<char> text(length + 1u);
  connection->getErrorMessage(text.data());
  std::printf("%u\n%s\n", static_cast<unsigned>(rc), text.data());
  connection->_Release();
  driver->_Release();
  return 0;
}
