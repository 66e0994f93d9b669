// The command line of dbxsql.
#ifndef BWK_TOOLS_DBXSQL_OPTIONS_H
#define BWK_TOOLS_DBXSQL_OPTIONS_H

#include <string>
#include <utility>
#include <vector>

#include "tools/dbxsql/connection_target.h"

namespace bwk::dbxsql {

// One -c text or -f file, run in the order given.
struct Input {
  enum class Kind { kCommand, kFile } kind;
  std::string text;  // the SQL of -c, the path of -f ("-": standard input)
};

struct Options {
  TargetRequest request;     // what the command line says about the server
  std::string server;        // worked out (see ResolveTarget); empty: a throwaway sample server
  std::string driverServer;  // the server name as the driver reads it
  std::string user;          // worked out: -U, PGUSER, the login name, ...
  std::string password;      // from a URI or connection string
  bool hasPassword = false;
  // -v NAME=VALUE, in order.
  std::vector<std::pair<std::string, std::string>> variables;
  std::string driverPath;  // empty: the library beside the executable
  std::string pgbin;       // server binaries of the throwaway server
  std::vector<Input> inputs;
  bool promptPassword = false;
  bool csv = false;
  bool continueOnError = false;
  bool timing = false;
  bool help = false;
  bool version = false;
};

// Parses argv. Returns false with a message in `error` for a bad command line.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// The text of --help.
std::string UsageText();

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_OPTIONS_H
