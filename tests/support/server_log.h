// The statements the test server logged, for tests that count what the
// driver sent. The cluster logs every statement as
//   <time> [<backend pid>] <user>@<db> LOG:  statement: <text>
// with each further line of a statement's text indented by a tab, and
// every execution of a prepared statement (the unnamed one included) as
//   <time> [<backend pid>] <user>@<db> LOG:  execute <name>: <text>
#ifndef BWK_TESTS_SUPPORT_SERVER_LOG_H
#define BWK_TESTS_SUPPORT_SERVER_LOG_H

#include <cstdint>
#include <string>
#include <vector>

namespace bwk::test {

class ServerLog {
 public:
  // Marks the end of the log as it is now; Statements reads from there.
  ServerLog();

  // The statements logged since the mark, of one backend (its
  // pg_backend_pid()) or, with 0, of all.
  std::vector<std::string> Statements(int backend_pid = 0) const;
  // The statements and the executions of prepared statements logged since
  // the mark, of one backend: everything the server ran for it, each once.
  std::size_t Runs(int backend_pid) const;

 private:
  std::uintmax_t start_;
};

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_SERVER_LOG_H
