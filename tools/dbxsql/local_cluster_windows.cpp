// Windows has no throwaway server: the pgcluster script that makes one is a
// POSIX shell script driving Linux server binaries, so dbxsql.exe always
// connects to a server the user names with --server.
#include "tools/dbxsql/local_cluster.h"

namespace bwk::dbxsql {

bool LocalCluster::Offered() {
  return false;
}

bool LocalCluster::Start(const std::string&, const std::string&, std::string& error) {
  error = kNotOfferedText;
  return false;
}

void LocalCluster::Stop() {}

}  // namespace bwk::dbxsql
