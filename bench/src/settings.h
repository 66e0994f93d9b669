// Where the benchmarks find their server, the driver and the ODBC driver, and
// how many rows the bulk table holds. Everything comes from the environment
// that bench/run sets up.
#ifndef BWK_BENCH_SETTINGS_H
#define BWK_BENCH_SETTINGS_H

#include <string>

namespace bwk::bench {

struct Settings {
  std::string host;
  std::string port;
  std::string database;
  std::string user;  // trusted on loopback: no password
  std::string driverPath;
  std::string odbcDriver;  // the name registered with unixODBC
  long rows = 0;           // rows of the bulk table
  // The driver's server name's keyword part, without the "?" (e.g.
  // "prepared_statements=0" to measure statements sent as text each time).
  std::string serverKeywords;

  // The server name a dbExpress host passes to connect: "host:port/db", and
  // "?" and serverKeywords when they are set.
  std::string ServerName() const;
  std::string LibpqConnInfo() const;
  std::string OdbcConnectionString() const;
};

// Read once per process: BWK_PGHOST, BWK_PGPORT, BWK_PGDATABASE,
// BWK_PGSUPERUSER, BWK_DRIVER_PATH, BWK_BENCH_ODBC_DRIVER, BWK_BENCH_ROWS
// and BWK_BENCH_SERVER_KEYWORDS. Throws std::runtime_error naming what is missing.
const Settings& CurrentSettings();

}  // namespace bwk::bench

#endif  // BWK_BENCH_SETTINGS_H
