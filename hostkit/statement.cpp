/*
 * Prepares a command and runs SQL on it, leaving both command and cursor in the caller's Executed.
 * An Executed can be used again: its old objects are released before new ones arrive.
 */
#include "hostkit/statement.h"

#include "hostkit/error_text.h"

namespace bwk::hostkit {

bool NewCommand(ISQLConnection* connection, std::int32_t chunkRows, Executed& executed,
                std::string& error) {
  // The old cursor goes before Out() releases the command that made it.
  executed.cursor.reset();
  if (connection->getSQLCommand(executed.command.Out()) != SQL_SUCCESS || !executed.command) {
    error = ErrorText(connection);
    if (error.empty()) error = "the connection gave no command";
    return false;
  }
  // Zero or less leaves the command's own setting alone.
  if (chunkRows > 0) {
    const SQLResult rc = executed.command->SetOption(commFetchChunkRows, chunkRows);
    if (rc != SQL_SUCCESS) {
      error = FailureText("SetOption", rc, ErrorText(executed.command.get()));
      return false;
    }
  }
  return true;
}

bool ExecuteImmediate(ISQLConnection* connection, const std::string& sql, Executed& executed,
                      std::string& error, std::int32_t chunkRows) {
  if (!NewCommand(connection, chunkRows, executed, error)) return false;
  const SQLResult rc = executed.command->executeImmediate(sql.c_str(), executed.cursor.Out());
  if (rc != SQL_SUCCESS) {
    error = ErrorText(executed.command.get());
    // A command without a text still yields a reason, built from the result code.
    if (error.empty()) error = FailureText("executeImmediate", rc, "");
    return false;
  }
  return true;
}

}  // namespace bwk::hostkit
