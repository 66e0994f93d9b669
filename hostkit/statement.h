// Running one statement as a host does: a fresh command, executeImmediate,
// and the command's text when it fails.
#ifndef BWK_HOSTKIT_STATEMENT_H
#define BWK_HOSTKIT_STATEMENT_H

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

// A fresh command of `connection` in `executed` (its cursor released). With
// `chunkRows` > 0 the command streams a query's rows as they arrive, that
// many at a time (command option commFetchChunkRows), instead of reading
// the whole result first. False with the driver's text in `error`.
bool NewCommand(ISQLConnection* connection, std::int32_t chunkRows, Executed& executed,
                std::string& error);

// Runs `sql` through a fresh command of `connection` (NewCommand). On
// failure returns false with the driver's text (the connection's when no
// command could be made, else the command's) in `error`.
bool ExecuteImmediate(ISQLConnection* connection, const std::string& sql, Executed& executed,
                      std::string& error, std::int32_t chunkRows = 0);

}  // namespace bwk::hostkit

#endif  // BWK_HOSTKIT_STATEMENT_H
