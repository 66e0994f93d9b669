/*
 * Turns the command line into an Options value and works out which server and user it means.
 * ParseOptions runs getopt_long over argv, collecting the connection words in options.request and
 * the rest in their own fields, then lets leftover words supply the database and user. Resolve
 * comes last because it needs the complete request; it combines that with the environment and
 * login name, and derives the name the driver reads. A failing step returns false with a message
 * in `error`, and fields filled before it keep their values.
 */
#include "tools/dbxsql/options.h"

#include <getopt.h>

#include <cstdlib>

#include "tools/dbxsql/console.h"
#include "tools/dbxsql/server_name_form.h"

namespace bwk::dbxsql {
namespace {

// Codes for options without a short letter. They start at 256, above every character value, so
// they cannot collide with a letter in the switch of ParseOptions.
enum LongOnly { kDriver = 256, kPgbin, kCsv, kContinue, kTiming };

// The last member is what getopt_long returns, so entries sharing a letter (user and username, set
// and variable) reach one case. An option with a value also needs a colon after its letter in the
// short option string. The all-null entry ends the table and must stay last.
const option kLongOptions[] = {
    {"server", required_argument, nullptr, 's'},
    {"host", required_argument, nullptr, 'h'},
    {"port", required_argument, nullptr, 'p'},
    {"dbname", required_argument, nullptr, 'd'},
    {"user", required_argument, nullptr, 'U'},
    {"username", required_argument, nullptr, 'U'},
    {"set", required_argument, nullptr, 'v'},
    {"variable", required_argument, nullptr, 'v'},
    {"password", no_argument, nullptr, 'W'},
    {"command", required_argument, nullptr, 'c'},
    {"file", required_argument, nullptr, 'f'},
    {"csv", no_argument, nullptr, kCsv},
    {"continue-on-error", no_argument, nullptr, kContinue},
    {"timing", no_argument, nullptr, kTiming},
    {"driver", required_argument, nullptr, kDriver},
    {"pgbin", required_argument, nullptr, kPgbin},
    {"help", no_argument, nullptr, '?'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The option getopt_long just stopped at.
std::string OptionName(char** argv) {
  const std::string word = argv[optind - 1];
  // The value is cut off the name: "--foo=3" gives "--foo". Without "=", find returns npos and
  // substr keeps the whole word.
  if (word.rfind("--", 0) == 0) return word.substr(0, word.find('='));
  // For a short option, getopt leaves the letter in optopt, so a missing port value is reported as
  // "-p".
  if (optopt > 0 && optopt < 256) return std::string("-") + static_cast<char>(optopt);
  return word;
}

// NAME=VALUE of -v; false for a text without "=" or without a name.
bool TakeVariable(const std::string& text, Options& options) {
  // Only the first "=" splits, so "a=b=c" gives the name "a" and the value "b=c", and "a=" gives
  // an empty value. Repeated names are all kept, in order.
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  options.variables.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  return true;
}

// Returns null for a variable that is not set. The text belongs to the environment: callers must
// not free it.
const char* Environment(const char* name) {
  return std::getenv(name);
}

// Works out the server and user from the request and the environment.
bool Resolve(Options& options, std::string& error) {
  const auto target = ResolveTarget(options.request, Environment, LoginName(), error);
  if (!target) return false;
  options.user = target->user;
  options.password = target->password;
  options.hasPassword = target->hasPassword;
  // User and password are copied before this return, so they are filled even when no server was
  // named. `server` and `driverServer` then stay empty, and an empty `server` stands for the
  // throwaway one.
  if (!target->named) return true;
  options.server = target->serverName;
  // This also checks the name: one that cannot be put in the driver's form fails here, before any
  // connection is tried.
  const auto driverServer = DriverServerName(options.server, error);
  if (!driverServer) return false;
  options.driverServer = *driverServer;
  return true;
}

}  // namespace

std::string UsageText() {
  // In these raw strings a backslash stands for itself, as in \set, and a closing parenthesis
  // directly followed by a double quote would end the literal. An option added to the parser needs
  // its line here by hand.
  return std::string(R"(Usage: dbxsql [OPTION]... [DBNAME [USERNAME]]
Runs SQL and meta commands through the libdbexpbwk.so driver (dbexpbwk.dll
on Windows).

Where it connects, as psql: a URI or connection string in --server or -d,
else -h, -p, -d (or DBNAME), else PGHOST, PGHOSTADDR, PGPORT, PGDATABASE.
When none of these names a server, it says so and starts a throwaway
PostgreSQL server on a free loopback port with a sample database, removed
on exit (not on Windows, where a server must be named).

  -s, --server NAME          the server and database: a server name (forms
                             below), a postgresql:// URI or a connection
                             string (host=... dbname=...)
  -h, --host HOST            server host (default: PGHOST, else localhost)
  -p, --port PORT            server port (default: PGPORT, else 5432)
  -d, --dbname DBNAME        database, URI or connection string (default:
                             PGDATABASE, else the user name)
  -U, --username, --user NAME
                             user name (default: PGUSER, else the login name)
  -W, --password             ask for the password before connecting
                             (otherwise PGPASSWORD, or a prompt when the
                             server wants a password and a terminal is there)
  -c, --command TEXT         run TEXT (SQL statements or one meta command);
                             may be given more than once
  -f, --file PATH            run the script in PATH ("-": standard input);
                             may be given more than once
  -v, --set, --variable NAME=VALUE
                             set the variable NAME (as \set)
      --csv                  print results as CSV (RFC 4180)
      --continue-on-error    go on after a failed statement (the exit status
                             is still 1)
      --timing               print how long each statement took
      --driver PATH          the driver library (default: libdbexpbwk.so
                             beside this program, else in ../lib)
      --pgbin DIR            PostgreSQL server binaries for the throwaway server
  -?, --help                 print this help
  -V, --version              print the versions of dbxsql and the driver;
                             with a server named, also of the client library
                             and the server, and connect to nothing else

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
  // With opterr at 0 getopt prints nothing itself; messages go back through `error` instead.
  opterr = 0;
  optind = 1;
  int c;
  int index = -1;
  // The leading colon makes a missing value come back as ':' rather than '?', so the two mistakes
  // get different messages.
  while ((c = getopt_long(argc, argv, ":s:h:p:d:U:Wc:f:v:V", kLongOptions, &index)) != -1) {
    // --help returns '?', which is also getopt's answer to an unknown option, so the table entry
    // tells them apart. getopt_long sets `index` only for long options, hence the reset below:
    // without it, in "--help -x" the stale index would make -x look like help.
    const bool longHelp = index >= 0 && std::string(kLongOptions[index].name) == "help";
    index = -1;
    switch (c) {
      case 's':
        options.request.server = optarg;
        break;
      case 'h':
        options.request.host = optarg;
        break;
      case 'p':
        options.request.port = optarg;
        break;
      case 'd':
        options.request.dbname = optarg;
        break;
      case 'U':
        options.request.user = optarg;
        break;
      case 'v':
        if (!TakeVariable(optarg, options)) {
          error = std::string("-v ") + optarg + " is not NAME=VALUE";
          return false;
        }
        break;
      case 'W':
        options.promptPassword = true;
        break;
      case 'c':
        // -c and -f append to the same list, so "-c A -f B -c C" keeps that order across both
        // kinds.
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
      case 'V':
        options.version = true;
        break;
      case ':':
        error = "option " + OptionName(argv) + " needs a value";
        return false;
      case '?':
        // "-?" asks for help, as in psql; getopt gives "?" for an unknown
        // option too, with that option in optopt (0 for a long one).
        if (longHelp || optopt == '?') {
          // Parsing goes on after help, so a bad option later on the line still fails.
          options.help = true;
          break;
        }
        [[fallthrough]];
      default:
        error = "unknown option " + OptionName(argv);
        return false;
    }
  }
  // As psql: [DBNAME [USERNAME]] after the options, where -d and -U did not
  // give them.
  for (int slot = 0; optind < argc; ++optind, ++slot) {
    // getopt_long has moved the words that are not options to the end of argv, starting at optind.
    // The first belongs to the database and the second to the user: "sales bob" fills both, and a
    // third word is an error.
    std::string& target = slot == 0 ? options.request.dbname : options.request.user;
    if (slot > 1) {
      error = std::string("unexpected argument ") + argv[optind];
      return false;
    }
    if (target.empty()) target = argv[optind];
  }
  // Help skips Resolve, so it works even where the server or environment settings could not be
  // resolved.
  return options.help || Resolve(options, error);
}

}  // namespace bwk::dbxsql
