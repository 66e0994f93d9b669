/*
 * Gathers the test server's settings from an env file and the process environment. The first call
 * of Env runs Load, which finds and parses the file, lets non-empty variables override its
 * entries, and checks that a server is described. Later calls return the same object, so variables
 * changed after that have no effect on it.
 */
#include "tests/support/test_env.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include "tests/support/test_platform.h"

namespace bwk::test {
namespace {

std::string EnvFilePath() {
  // The variable beats the path compiled in; an empty one counts as unset.
  if (const char* path = std::getenv("BWK_PGCLUSTER_ENV"); path && *path) return path;
#ifdef BWK_PGCLUSTER_ENV
  return BWK_PGCLUSTER_ENV;
#else
  return {};
#endif
}

std::string Unquote(const std::string& value) {
  // Needs two characters, so a lone quote stays as it is; 'a b' becomes a b, and unmatched quotes
  // are kept.
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// KEY='value' lines as pgcluster.sh writes them; quotes are optional.
std::map<std::string, std::string> ReadEnvFile(const std::string& path) {
  std::map<std::string, std::string> entries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (line.empty() || line.front() == '#' || eq == std::string::npos) continue;
    // The last of several lines with the same key wins.
    entries[line.substr(0, eq)] = Unquote(line.substr(eq + 1));
  }
  return entries;
}

TestEnv Load() {
  const std::string path = EnvFilePath();
  // A file that can't be opened yields no entries, so the environment alone can describe the
  // server.
  const auto file = ReadEnvFile(path);
  auto setting = [&file](const char* key) {
    if (const char* value = std::getenv(key); value && *value) return std::string(value);
    auto it = file.find(key);
    return it == file.end() ? std::string() : it->second;
  };
  TestEnv env{setting("BWK_PGHOST"),      setting("BWK_PGPORT"),     setting("BWK_PGDATABASE"),
              setting("BWK_PGSUPERUSER"), setting("BWK_PGPASSUSER"), setting("BWK_PGPASSWORD"),
              setting("BWK_PGLOG")};
  if (env.host.empty() || env.database.empty() || env.superuser.empty()) {
    throw std::runtime_error("no test cluster: start one with tests/support/pgcluster.sh start " +
                             (path.empty() ? std::string("DIR") : path.substr(0, path.rfind('/'))) +
                             " or set BWK_PGHOST, BWK_PGDATABASE and BWK_PGSUPERUSER");
  }
  if (const std::string passfile = setting("BWK_PGPASSFILE"); !passfile.empty()) {
    SetEnvironment("PGPASSFILE", passfile);
  }
  return env;
}

}  // namespace

std::string TestEnv::ServerName() const {
  return host + ":" + port + "/" + database;
}

const TestEnv& Env() {
  // If Load throws, the static stays uninitialised and the next call tries again.
  static const TestEnv env = Load();
  return env;
}

}  // namespace bwk::test
