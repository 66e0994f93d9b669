// The interactive shell: GNU readline for line editing and history (on
// Windows the console's own line editing), a prompt that shows the database
// and whether a statement or a transaction is open. The console it reads
// from has one half per system (shell_console.h).
//
// Ctrl-C at the prompt discards what was typed and gives a fresh prompt;
// Ctrl-D (Windows: Ctrl-Z) and \q quit. While a statement or meta command
// runs, Ctrl-C asks the server to cancel it and the shell goes on (see
// statement_cancel.h).
#ifndef BWK_TOOLS_DBXSQL_INTERACTIVE_SHELL_H
#define BWK_TOOLS_DBXSQL_INTERACTIVE_SHELL_H

#include "tools/dbxsql/session.h"

namespace bwk::dbxsql {

// Runs until \q, end of input or a signal to stop. On POSIX systems the
// history is kept in ~/.dbxsql_history.
void RunInteractiveShell(Session& session);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_INTERACTIVE_SHELL_H
