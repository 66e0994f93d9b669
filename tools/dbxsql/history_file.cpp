/*
 * Converts between a list of entries and a text of one line each, swapping the line breaks inside
 * an entry for a marker byte on writing and back on reading.
 */
#include "tools/dbxsql/history_file.h"

#include <algorithm>

namespace bwk::dbxsql {
std::vector<std::string> ReadHistoryEntries(std::istream& in) {
  std::vector<std::string> entries;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::replace(line.begin(), line.end(), kLineBreakInHistoryFile, '\n');
    entries.push_back(std::move(line));
  }
  return entries;
}

void WriteHistoryEntries(std::ostream& out, const std::vector<std::string>& entries,
                         std::size_t keep) {
  // The comparison keeps the unsigned subtraction from wrapping; 1003 entries with keep 1000 start
  // at index 3.
  const std::size_t first = entries.size() > keep ? entries.size() - keep : 0;
  for (std::size_t i = first; i < entries.size(); ++i) {
    std::string line = entries[i];
    std::replace(line.begin(), line.end(), '\n', kLineBreakInHistoryFile);
    out << line << '\n';
  }
}

}  // namespace bwk::dbxsql
