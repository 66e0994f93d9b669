// The interactive shell: GNU readline for line editing and history, a
// prompt that shows the database and whether a statement or a transaction
// is open.
//
// Ctrl-C at the prompt discards what was typed and gives a fresh prompt;
// Ctrl-D and \q quit. While a statement or meta command runs, Ctrl-C asks
// the server to cancel it and the shell goes on (see statement_cancel.h).
#ifndef BWK_TOOLS_DBXSQL_INTERACTIVE_SHELL_H
#define BWK_TOOLS_DBXSQL_INTERACTIVE_SHELL_H

#include "tools/dbxsql/session.h"

namespace bwk::dbxsql {

// Runs until \q, end of input or a signal to stop. The history is kept in
// ~/.dbxsql_history.
void RunInteractiveShell(Session& session);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_INTERACTIVE_SHELL_H
