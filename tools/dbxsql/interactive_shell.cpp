#include "tools/dbxsql/interactive_shell.h"

#include <string>

#include "dbxpress.h"
#include "hostkit/statement.h"
#include "hostkit/text_option.h"
#include "tools/dbxsql/completion.h"
#include "tools/dbxsql/cursor_reader.h"
#include "tools/dbxsql/input_runner.h"
#include "tools/dbxsql/shell_console.h"
#include "tools/dbxsql/statement_cancel.h"

namespace bwk::dbxsql {
namespace {

// Whether the session's user is a superuser, as the server reports it
// (is_superuser); the prompt then ends in "#", as psql's does.
bool IsSuperuser(Session& session) {
  hostkit::Executed executed;
  ResultSet rows;
  std::string error;
  return hostkit::ExecuteImmediate(session.connection(),
                                   "SELECT pg_catalog.current_setting('is_superuser')", executed,
                                   error) &&
         executed.cursor && ReadResult(executed.cursor.get(), rows, error) && !rows.rows.empty() &&
         rows.rows[0][0].text == "on";
}

std::string Prompt(const Session& session, const InputRunner& runner, const std::string& db,
                   bool superuser) {
  if (runner.CollectingCopy()) return ">> ";
  return db + (session.inTransaction ? "*" : "") + (runner.HasPending() ? "-" : "=") +
         (superuser ? "# " : "> ");
}

}  // namespace

void RunInteractiveShell(Session& session) {
  ShellConsole console;
  // The database the driver connected to: the server name's, escapes
  // decoded, without its keyword part.
  std::string database;
  hostkit::TextOption(session.connection(), connDatabaseName, database);

  const bool superuser = IsSuperuser(session);
  session.interactive = true;
  Completer completer(session);
  console.SetCompletion(
      [&completer](std::string_view typed, std::string_view word, std::string_view rest) {
        return completer.Candidates(typed, word, rest);
      });

  InputRunner runner(session, "", false);
  runner.SetInteractive();
  // The lines of a statement go into the history as one entry, when it is
  // complete (or abandoned with Ctrl-C: then not at all).
  std::string entry;
  for (;;) {
    std::string line;
    const ConsoleRead read = console.ReadLine(Prompt(session, runner, database, superuser), line);
    if (read == ConsoleRead::kInterrupt) {
      runner.DiscardPending();
      entry.clear();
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
    const bool copyRows = runner.CollectingCopy();
    if (!copyRows) entry += (entry.empty() ? "" : "\n") + line;
    const CancelScope cancellable(session.connection());
    const bool goOn = runner.AddLine(line);
    if (!copyRows && !runner.HasPending()) {
      console.Remember(entry);
      entry.clear();
    }
    if (!goOn) break;
  }
}

}  // namespace bwk::dbxsql
