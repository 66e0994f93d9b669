/*
 * Gathers the benchmark's settings from the environment on the first call of CurrentSettings and
 * joins them into the connection text each client needs. Load asks Setting for one variable at a
 * time, and the first required one that is absent ends it with an exception.
 */
#include "bench/src/settings.h"

#include <cstdlib>
#include <stdexcept>

namespace bwk::bench {
namespace {

std::string Setting(const char* name, const char* fallback = nullptr) {
  // A variable set to the empty string counts as unset. An empty fallback is still a fallback,
  // which is how serverKeywords may stay empty without an error.
  if (const char* value = std::getenv(name); value && *value) return value;
  if (fallback) return fallback;
  throw std::runtime_error(std::string("bench: ") + name + " is not set; start it with bench/run");
}

Settings Load() {
  Settings s;
  s.host = Setting("BWK_PGHOST");
  s.port = Setting("BWK_PGPORT");
  s.database = Setting("BWK_PGDATABASE");
  s.user = Setting("BWK_PGSUPERUSER");
  s.driverPath = Setting("BWK_DRIVER_PATH", BWK_BENCH_DRIVER_PATH);
  s.odbcDriver = Setting("BWK_BENCH_ODBC_DRIVER", "PostgreSQL ANSI");
  s.rows = std::stol(Setting("BWK_BENCH_ROWS", "1000000"));
  s.serverKeywords = Setting("BWK_BENCH_SERVER_KEYWORDS", "");
  return s;
}

}  // namespace

std::string Settings::ServerName() const {
  return host + ":" + port + "/" + database + (serverKeywords.empty() ? "" : "?" + serverKeywords);
}

std::string Settings::LibpqConnInfo() const {
  return "host=" + host + " port=" + port + " dbname=" + database + " user=" + user;
}

// Logging off whatever the driver's registration says: Debian registers
// psqlODBC with CommLog=1.
std::string Settings::OdbcConnectionString() const {
  return "Driver={" + odbcDriver + "};Server=" + host + ";Port=" + port + ";Database=" + database +
         ";Uid=" + user + ";Pwd=;Debug=0;CommLog=0";
}

const Settings& CurrentSettings() {
  // If Load throws, the static stays uninitialised and the next call tries again.
  static const Settings settings = Load();
  return settings;
}

}  // namespace bwk::bench
