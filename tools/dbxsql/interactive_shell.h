// The interactive shell: GNU readline for line editing and history, a
// prompt that shows the database and whether a statement or a transaction
// is open.
//
// Ctrl-C at the prompt discards what was typed; on an empty prompt it
// quits, as Ctrl-D and \q do. While a statement runs, Ctrl-C ends dbxsql
// (the driver cannot cancel a statement), and the throwaway server still
// goes away with it.
#ifndef BWK_TOOLS_DBXSQL_INTERACTIVE_SHELL_H
#define BWK_TOOLS_DBXSQL_INTERACTIVE_SHELL_H

#include "tools/dbxsql/session.h"

namespace bwk::dbxsql {

// Runs until \q, end of input or a signal to stop. The history is kept in
// ~/.dbxsql_history.
void RunInteractiveShell(Session& session);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_INTERACTIVE_SHELL_H
