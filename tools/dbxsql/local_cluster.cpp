// What the throwaway server's two halves share: the settings the pgcluster
// script writes to its env file.
#include "tools/dbxsql/local_cluster.h"

#include <sstream>

namespace bwk::dbxsql {

std::map<std::string, std::string> ParseEnvFile(std::string_view text) {
  std::map<std::string, std::string> env;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
      value = value.substr(1, value.size() - 2);
    }
    env[line.substr(0, eq)] = value;
  }
  return env;
}

std::string LocalCluster::Setting(const std::string& key) const {
  const auto it = env_.find(key);
  return it == env_.end() ? "" : it->second;
}

std::string LocalCluster::ServerName(const std::string& database) const {
  return Setting("BWK_PGHOST") + ":" + Setting("BWK_PGPORT") + "/" + database;
}

}  // namespace bwk::dbxsql
