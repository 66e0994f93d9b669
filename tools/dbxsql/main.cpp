// dbxsql: a command-line host of the libdbexpbwk.so driver. It loads the
// library by file name at run time and works only through the driver's
// five interfaces, so what it shows is what any host application gets.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/dbxsql/driver_host.h"
#include "tools/dbxsql/input_runner.h"
#include "tools/dbxsql/interactive_shell.h"
#include "tools/dbxsql/local_cluster.h"
#include "tools/dbxsql/options.h"
#include "tools/dbxsql/session.h"
#include "tools/dbxsql/startup.h"

namespace bwk::dbxsql {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitNoSession = 2;

void Greet(Session& session) {
  char version[1024] = {};
  std::int16_t length = 0;
  session.connection()->GetOption(kConnServerVersion, version, sizeof version - 1, &length);
  const SessionSettings& s = session.settings();
  std::cout << "dbxsql: " << s.serverName << " as " << s.user << "\n"
            << version << "\n"
            << "Type \\? for help, \\q to quit.\n";
}

// Runs the -c texts and -f files in order; stdin when there are none.
bool RunInputs(Session& session, const Options& options) {
  bool ok = true, quit = false;
  if (options.inputs.empty())
    return RunScript(session, std::cin, "stdin", !options.continueOnError, quit);
  for (const Input& input : options.inputs) {
    if (input.kind == Input::Kind::kCommand) {
      std::istringstream text(input.text);
      ok = RunScript(session, text, "", !options.continueOnError, quit) && ok;
    } else {
      std::ifstream file(input.text);
      if (!file) {
        session.Fail("cannot read " + input.text);
        ok = false;
      } else {
        ok = RunScript(session, file, input.text, !options.continueOnError, quit) && ok;
      }
    }
    if (quit || (!ok && !options.continueOnError)) break;
  }
  return ok;
}

int Main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::cerr << "dbxsql: " << error << "\nTry dbxsql --help.\n";
    return kExitNoSession;
  }
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  const bool interactive = options.inputs.empty() && isatty(STDIN_FILENO);
  const std::string driverPath =
      options.driverPath.empty() ? DefaultDriverPath() : options.driverPath;
  Held<ISQLDriver> driver = LoadDriver(driverPath, error);
  if (!driver) {
    std::cerr << "dbxsql: " << error << "\n";
    return kExitNoSession;
  }
  LocalCluster cluster;
  SessionSettings settings;
  settings.csv = options.csv;
  settings.timing = options.timing;
  Held<ISQLConnection> connection;
  bool connected;
  if (options.server.empty()) {
    if (interactive)
      std::cerr << "Starting a throwaway PostgreSQL server with the sample database...\n";
    connected = ConnectToSample(driver.get(), options, cluster, settings, connection, error);
  } else {
    connected = ConnectToServer(driver.get(), options, settings, connection, error);
  }
  if (!connected) {
    std::cerr << "dbxsql: " << error << "\n";
    return kExitNoSession;
  }
  Session session(std::move(connection), settings, std::cout, std::cerr);
  if (interactive) {
    Greet(session);
    RunInteractiveShell(session);
    return 0;
  }
  return RunInputs(session, options) ? 0 : kExitFailed;
}

}  // namespace
}  // namespace bwk::dbxsql

int main(int argc, char** argv) {
  return bwk::dbxsql::Main(argc, argv);
}
