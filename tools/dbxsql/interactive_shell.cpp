#include "tools/dbxsql/interactive_shell.h"

#include <string>

#include "dbxpress.h"
#include "hostkit/text_option.h"
#include "tools/dbxsql/input_runner.h"
#include "tools/dbxsql/shell_console.h"
#include "tools/dbxsql/statement_cancel.h"

namespace bwk::dbxsql {
namespace {

std::string Prompt(const Session& session, const InputRunner& runner, const std::string& db) {
  if (runner.CollectingCopy()) return ">> ";
  return db + (session.inTransaction ? "*" : "") + (runner.HasPending() ? "-> " : "=> ");
}

}  // namespace

void RunInteractiveShell(Session& session) {
  ShellConsole console;
  // The database the driver connected to: the server name's, escapes
  // decoded, without its keyword part.
  std::string database;
  hostkit::TextOption(session.connection(), connDatabaseName, database);

  InputRunner runner(session, "", false);
  runner.SetInteractive();
  for (;;) {
    std::string line;
    const ConsoleRead read = console.ReadLine(Prompt(session, runner, database), line);
    if (read == ConsoleRead::kInterrupt) {
      runner.DiscardPending();
      continue;
    }
    if (read == ConsoleRead::kEnd) {
      // Ctrl-D ends \copy's rows, as "\." does.
      if (runner.CollectingCopy()) {
        runner.Finish();
        continue;
      }
      break;
    }
    console.Remember(line);
    const CancelScope cancellable(session.connection());
    if (!runner.AddLine(line)) break;
  }
}

}  // namespace bwk::dbxsql
