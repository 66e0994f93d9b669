#include "tools/dbxsql/driver_host.h"

#include "hostkit/driver_library.h"
#include "port/platform.h"

namespace bwk::dbxsql {

std::string DefaultDriverPath() {
  const std::string directory = platform::ProgramDirectory();
  if (directory.empty()) return hostkit::kDriverFileName;
  return platform::JoinPath(directory, hostkit::kDriverFileName);
}

Held<ISQLDriver> LoadDriver(const std::string& path, std::string& error) {
  const GetSQLDriverFunc entry = hostkit::LoadDriverEntry(path, error);
  if (!entry) return {};
  return hostkit::NewDriver(entry, nullptr, nullptr, error);
}

}  // namespace bwk::dbxsql
