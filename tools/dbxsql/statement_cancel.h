// Ctrl-C during a statement: a cancel request for the statement the server
// is running, sent from the signal handler (on Windows, the console's
// control handler).
//
// The driver cannot cancel, but its connection hands out the client
// library's connection (option connNativeHandle), and the client library
// has a cancel request that may be sent from a signal handler. dbxsql takes
// PQgetCancel, PQcancel and PQfreeCancel from the copy of libpq that the
// driver loaded (never another copy, whose idea of a connection could
// differ); without it, Ctrl-C during a statement ends dbxsql as before.
#ifndef BWK_TOOLS_DBXSQL_STATEMENT_CANCEL_H
#define BWK_TOOLS_DBXSQL_STATEMENT_CANCEL_H

#include "dbxpress.h"

namespace bwk::dbxsql {

// While one lives, InterruptStatement cancels what the connection's server
// connection runs. Scopes do not nest.
class CancelScope {
 public:
  explicit CancelScope(ISQLConnection* connection);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;
};

// For the SIGINT handler (Windows: the Ctrl-C handler): sends the cancel request of the living
// scope and notes the interruption. False, doing nothing, when no scope can cancel.
// Async-signal-safe.
bool InterruptStatement();

// Whether Ctrl-C came since the living scope began.
bool StatementInterrupted();

// Returns once no Ctrl-C handler is sending a cancel request or saying so.
// A POSIX signal handler interrupts this thread and has finished by the time
// this runs; a Windows console handler runs on a thread of its own, and its
// "Cancel request sent" would otherwise land in the middle of the failure
// the statement's end prints at the same moment.
void AwaitInterruptHandler();

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_STATEMENT_CANCEL_H
