// Running one statement as a host does: a fresh command, executeImmediate,
// and the command's text when it fails; and reading a text option.
#ifndef BWK_HOSTKIT_STATEMENT_H
#define BWK_HOSTKIT_STATEMENT_H

#include <cstdint>
#include <string>

#include "dbxpress.h"
#include "hostkit/held.h"

namespace bwk::hostkit {

// What a statement left: its command, which answers the affected rows, and
// a cursor when the statement returned rows. The cursor is released first.
struct Executed {
  Held<ISQLCommand> command;
  Held<ISQLCursor> cursor;
};

// Runs `sql` through a fresh command of `connection`. On failure returns
// false with the driver's text (the connection's when no command could be
// made, else the command's) in `error`.
bool ExecuteImmediate(ISQLConnection* connection, const std::string& sql, Executed& executed,
                      std::string& error);

// The text of option `option` of an interface object (connServerVersion,
// connDatabaseName, metaDatabaseVersion, ...). The driver writes at most
// MaxLength characters and a NUL; a longer text is cut. False when the
// driver refuses the option.
template <class T>
bool TextOption(T* object, std::int32_t option, std::string& text) {
  char buffer[1024] = {};
  std::int16_t length = 0;
  if (object->GetOption(option, buffer, sizeof buffer - 1, &length) != SQL_SUCCESS) return false;
  text = buffer;
  return true;
}

}  // namespace bwk::hostkit

#endif  // BWK_HOSTKIT_STATEMENT_H
