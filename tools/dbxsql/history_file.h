// The history file of the shell where it keeps its own (the Windows
// console), in the form readline writes on other systems: one entry a
// line, the line breaks of a statement of several lines written as the
// byte 0x01, so that it reads back as one entry.
#ifndef BWK_TOOLS_DBXSQL_HISTORY_FILE_H
#define BWK_TOOLS_DBXSQL_HISTORY_FILE_H

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace bwk::dbxsql {

// How many entries the shell keeps, on every system.
constexpr std::size_t kHistoryEntries = 1000;

// What a line break inside an entry is written as.
constexpr char kLineBreakInHistoryFile = '\x01';

// The entries of a history file, oldest first (a "\r" before a line's end
// is dropped, empty lines are skipped).
std::vector<std::string> ReadHistoryEntries(std::istream& in);

// Writes the last `keep` entries.
void WriteHistoryEntries(std::ostream& out, const std::vector<std::string>& entries,
                         std::size_t keep = kHistoryEntries);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_HISTORY_FILE_H
