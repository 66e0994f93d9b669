/*
 * Works out where the driver library lies from the running program's directory, and turns a
 * library path into a driver object in two steps: its entry point first, then the driver made from
 * it.
 */
#include "tools/dbxsql/driver_host.h"

#include "hostkit/driver_library.h"
#include "port/platform.h"

namespace bwk::dbxsql {

std::string DefaultDriverPath() {
  const std::string directory = platform::ProgramDirectory();
  // With no directory to join, the bare file name is returned and the search is left to the
  // loading side.
  if (directory.empty()) return hostkit::kDriverFileName;
  const std::string beside = platform::JoinPath(directory, hostkit::kDriverFileName);
  // An installed tree keeps programs in bin/ and libraries in lib/.
  const std::string installed = platform::JoinPath(
      platform::JoinPath(platform::JoinPath(directory, ".."), "lib"), hostkit::kDriverFileName);
  if (!platform::RegularFileExists(beside) && platform::RegularFileExists(installed))
    return installed;
  return beside;
}

Held<ISQLDriver> LoadDriver(const std::string& path, std::string& error) {
  const GetSQLDriverFunc entry = hostkit::LoadDriverEntry(path, error);
  if (!entry) return {};
  return hostkit::NewDriver(entry, nullptr, nullptr, error);
}

}  // namespace bwk::dbxsql
