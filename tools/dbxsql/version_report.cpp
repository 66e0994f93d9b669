/*
 * Assembles the text that tells which builds are in use. The driver's version comes from searching
 * the bytes of its library file for a mark, so that line needs no connection, while the client
 * library and server lines are added only with one. A version that cannot be found is replaced by
 * a note in parentheses, and the report goes on.
 */
#include "tools/dbxsql/version_report.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "hostkit/text_option.h"
#include "tools/dbxsql/loaded_libpq.h"

#ifndef DBXSQL_VERSION
#define DBXSQL_VERSION "unknown"
#endif

namespace bwk::dbxsql {
namespace {

constexpr std::string_view kVersionMark = "@(#)dbexpbwk ";

// The client library's version number (PQlibVersion, e.g. 150010) as
// "15.10"; releases before 10 count three parts (90624 is 9.6.24).
std::string LibpqVersionText(int number) {
  // 150010 gives 15 and the remainder 10; 90624 gives 9, then 906 % 100 = 6, then 24.
  if (number >= 100000)
    return std::to_string(number / 10000) + "." + std::to_string(number % 10000);
  return std::to_string(number / 10000) + "." + std::to_string(number / 100 % 100) + "." +
         std::to_string(number % 100);
}

}  // namespace

std::optional<std::string> DriverFileVersion(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // The whole file is held in memory. std::string keeps NUL bytes, so the search below runs past
  // them.
  const std::string content((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  const std::size_t at = content.find(kVersionMark);
  if (at == std::string::npos) return std::nullopt;
  std::string version;
  // The version ends at a NUL, a blank or another non-graphic byte, and is cut at 64 characters.
  for (std::size_t i = at + kVersionMark.size(); i < content.size() && version.size() < 64; ++i) {
    const unsigned char c = static_cast<unsigned char>(content[i]);
    if (c == '\0' || !std::isgraph(c)) break;
    version += static_cast<char>(c);
  }
  if (version.empty()) return std::nullopt;
  return version;
}

std::string VersionReport(const std::string& driverPath, ISQLConnection* connection) {
  std::string report = std::string("dbxsql ") + DBXSQL_VERSION + "\n";
  const auto driver = DriverFileVersion(driverPath);
  report += "driver " + (driver ? *driver : std::string("(no version found)")) + " (" + driverPath +
            ")\n";
  if (!connection) return report;
  using LibVersion = int (*)();
  const auto libVersion = reinterpret_cast<LibVersion>(LoadedLibpqEntry("PQlibVersion"));
  report += "client library libpq " +
            (libVersion ? LibpqVersionText(libVersion()) : std::string("(version unknown)")) + "\n";
  std::string server;
  if (!hostkit::TextOption(connection, connServerVersion, server)) server = "(unknown)";
  report += "server " + server + "\n";
  return report;
}

}  // namespace bwk::dbxsql
