#include "tools/dbxsql/options.h"

#include <getopt.h>

#include "tools/dbxsql/server_name_form.h"

namespace bwk::dbxsql {
namespace {

enum LongOnly { kDriver = 256, kPgbin, kCsv, kContinue, kTiming, kVersion };

const option kLongOptions[] = {
    {"server", required_argument, nullptr, 's'},
    {"user", required_argument, nullptr, 'U'},
    {"password", no_argument, nullptr, 'W'},
    {"command", required_argument, nullptr, 'c'},
    {"file", required_argument, nullptr, 'f'},
    {"csv", no_argument, nullptr, kCsv},
    {"continue-on-error", no_argument, nullptr, kContinue},
    {"timing", no_argument, nullptr, kTiming},
    {"driver", required_argument, nullptr, kDriver},
    {"pgbin", required_argument, nullptr, kPgbin},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option getopt_long just stopped at.
std::string OptionName(char** argv) {
  const std::string word = argv[optind - 1];
  if (word.rfind("--", 0) == 0) return word.substr(0, word.find('='));
  if (optopt > 0 && optopt < 256) return std::string("-") + static_cast<char>(optopt);
  return word;
}

}  // namespace

std::string UsageText() {
  return std::string(R"(Usage: dbxsql [OPTION]...
Runs SQL and meta commands through the libdbexpbwk.so driver (dbexpbwk.dll
on Windows).

With no --server, starts a throwaway PostgreSQL server on a free loopback
port, loads a sample database into it, and removes it on exit (not on
Windows, where --server is required).

  -s, --server NAME          connect to this server and database (forms below)
  -U, --user NAME            user name (default: PGUSER, else the login name)
  -W, --password             ask for the password before connecting
                             (otherwise PGPASSWORD, or a prompt when the
                             server wants a password and a terminal is there)
  -c, --command TEXT         run TEXT (SQL statements or one meta command);
                             may be given more than once
  -f, --file PATH            run the script in PATH; may be given more than once
      --csv                  print results as CSV (RFC 4180)
      --continue-on-error    go on after a failed statement (the exit status
                             is still 1)
      --timing               print how long each statement took
      --driver PATH          the driver library (default: libdbexpbwk.so
                             beside this program, else in ../lib)
      --pgbin DIR            PostgreSQL server binaries for the throwaway server
  -h, --help                 print this help
      --version              print the versions of dbxsql and the driver;
                             with --server, also of the client library and
                             the server, and connect to nothing else

Server names (HOST and PORT may be lists joined by commas):
  )" + ServerNameForms("\n  ") +
                     R"(
Each may end in ?KEYWORD=VALUE&KEYWORD=VALUE..., the client library's
connection keywords (sslmode, sslrootcert, target_session_attrs,
connect_timeout, ...), e.g. db1,db2:5432/sales?target_session_attrs=read-write.
%XX writes the byte XX: %3F a "?" in DATABASE, %26 a "&" and %25 a "%" in a
VALUE.

Without -c or -f, reads statements from standard input: a shell with line
editing and history on a terminal, a script without prompts otherwise.
Text is sent and shown in the encoding of the locale (LC_ALL, LC_CTYPE,
LANG) unless PGCLIENTENCODING names another.
Exit status: 0 success, 1 a statement or meta command failed, 2 no session
(bad option, driver not loaded, server not started, connection refused).
)");
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  opterr = 0;
  optind = 1;
  int c;
  while ((c = getopt_long(argc, argv, ":s:U:Wc:f:h", kLongOptions, nullptr)) != -1) {
    switch (c) {
      case 's':
        options.server = optarg;
        break;
      case 'U':
        options.user = optarg;
        break;
      case 'W':
        options.promptPassword = true;
        break;
      case 'c':
        options.inputs.push_back({Input::Kind::kCommand, optarg});
        break;
      case 'f':
        options.inputs.push_back({Input::Kind::kFile, optarg});
        break;
      case kCsv:
        options.csv = true;
        break;
      case kContinue:
        options.continueOnError = true;
        break;
      case kTiming:
        options.timing = true;
        break;
      case kDriver:
        options.driverPath = optarg;
        break;
      case kPgbin:
        options.pgbin = optarg;
        break;
      case 'h':
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case ':':
        error = "option " + OptionName(argv) + " needs a value";
        return false;
      default:
        error = "unknown option " + OptionName(argv);
        return false;
    }
  }
  if (optind < argc) {
    error = std::string("unexpected argument ") + argv[optind];
    return false;
  }
  if (!options.server.empty()) {
    const auto driverServer = DriverServerName(options.server, error);
    if (!driverServer) return false;
    options.driverServer = *driverServer;
  }
  return true;
}

}  // namespace bwk::dbxsql
