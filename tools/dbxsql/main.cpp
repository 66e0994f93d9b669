// dbxsql: a command-line host of the libdbexpbwk.so driver (dbexpbwk.dll
// for dbxsql.exe on Windows). It loads the library by file name at run time
// and works only through the driver's five interfaces, so what it shows is
// what any host application gets.
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "hostkit/text_option.h"
#include "tools/dbxsql/console.h"
#include "tools/dbxsql/driver_host.h"
#include "tools/dbxsql/input_runner.h"
#include "tools/dbxsql/interactive_shell.h"
#include "tools/dbxsql/local_cluster.h"
#include "tools/dbxsql/options.h"
#include "tools/dbxsql/session.h"
#include "tools/dbxsql/startup.h"
#include "tools/dbxsql/version_report.h"

namespace bwk::dbxsql {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitNoSession = 2;

void Greet(Session& session) {
  std::string version;
  hostkit::TextOption(session.connection(), connServerVersion, version);
  const SessionSettings& s = session.settings();
  std::cout << "dbxsql: " << s.serverName << " as " << s.user << "\n"
            << version << "\n"
            << "Type \\? for help, \\q to quit.\n";
}

// Opens a script; 0, else the system's error number. A directory opens
// for reading but yields no lines, so it is refused here.
int OpenScript(const std::string& path, std::ifstream& file) {
  errno = 0;
  file.open(path);
  if (!file) return errno ? errno : EIO;
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return EISDIR;
  return 0;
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
    } else if (input.text == "-") {
      ok = RunScript(session, std::cin, "stdin", !options.continueOnError, quit) && ok;
    } else {
      std::ifstream file;
      if (const int error = OpenScript(input.text, file)) {
        session.Fail("cannot read " + input.text + ": " + std::strerror(error));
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
  // The character type of the user's locale decides how wide a character
  // shows and which encoding the server is asked for (see startup.cpp);
  // numbers and messages stay as they are.
  std::setlocale(LC_CTYPE, "");
  PrepareStandardStreams();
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
  // --version alone reads the driver file and needs no server, here or on
  // Windows, where no throwaway server is offered.
  if (options.server.empty() && !options.version && !LocalCluster::Offered()) {
    std::cerr << "dbxsql: " << kNotOfferedText << "\nTry dbxsql --help.\n";
    return kExitNoSession;
  }
  const std::string driverPath =
      options.driverPath.empty() ? DefaultDriverPath() : options.driverPath;
  if (options.version && options.server.empty()) {
    std::cout << VersionReport(driverPath, nullptr);
    return DriverFileVersion(driverPath) ? 0 : kExitNoSession;
  }
  const bool interactive = options.inputs.empty() && StandardInputIsTerminal();
  Held<ISQLDriver> driver = LoadDriver(driverPath, error);
  if (!driver) {
    std::cerr << "dbxsql: " << error << "\n";
    return kExitNoSession;
  }
  LocalCluster cluster;
  SessionSettings settings;
  if (options.version) {
    Held<ISQLConnection> connection;
    const bool connected = ConnectToServer(driver.get(), options, settings, connection, error);
    std::cout << VersionReport(driverPath, connected ? connection.get() : nullptr);
    if (connected) return 0;
    std::cerr << "dbxsql: " << error << "\n";
    return kExitNoSession;
  }
  settings.csv = options.csv;
  settings.timing = options.timing;
  Held<ISQLConnection> connection;
  bool connected;
  if (options.server.empty()) {
    // Said before it starts, and on standard error, so that a user who meant
    // a server of their own sees at once that none was named.
    std::cerr << "dbxsql: no server named (--server, -h, -d, PGHOST, PGDATABASE, ...): "
                 "starting a throwaway PostgreSQL server with the sample database...\n";
    connected = ConnectToSample(driver.get(), options, cluster, settings, connection, error);
  } else {
    connected = ConnectToServer(driver.get(), options, settings, connection, error);
  }
  if (!connected) {
    std::cerr << "dbxsql: " << error << "\n";
    return kExitNoSession;
  }
  Session session(std::move(connection), settings, std::cout, std::cerr);
  for (const auto& [name, value] : options.variables) session.variables[name] = value;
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
