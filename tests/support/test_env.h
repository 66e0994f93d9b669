// Where the integration tests find their PostgreSQL server: the env file that
// tests/support/pgcluster.sh writes, with BWK_PG* environment variables
// taking precedence over single entries.
#ifndef BWK_TESTS_SUPPORT_TEST_ENV_H
#define BWK_TESTS_SUPPORT_TEST_ENV_H

#include <string>

namespace bwk::test {

struct TestEnv {
  std::string host;
  std::string port;
  std::string database;
  std::string superuser;  // its password is in the password file (PGPASSFILE)
  std::string passuser;   // must give `password`
  std::string password;
  std::string log_path;  // the server's log, one line per statement

  // The server name a host passes to connect: "host:port/db".
  std::string ServerName() const;
};

// Reads the settings once per process. Throws std::runtime_error when no
// cluster is described anywhere, naming the file it looked for. When the
// settings name a password file (BWK_PGPASSFILE), it becomes the client
// library's PGPASSFILE, so a connection as the superuser without a password
// gets the superuser's, as a host's user would set it up.
const TestEnv& Env();

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_TEST_ENV_H
