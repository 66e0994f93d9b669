// Tab completion at the prompt: SQL keywords, meta commands, and the
// names of tables, views, columns and functions, which the driver's
// metadata calls give once a session (the first Tab asks; the list is kept).
#ifndef BWK_TOOLS_DBXSQL_COMPLETION_H
#define BWK_TOOLS_DBXSQL_COMPLETION_H

#include <string>
#include <string_view>
#include <vector>

#include "tools/dbxsql/session.h"

namespace bwk::dbxsql {

// The words that complete `word` among `keywords` and `names`, sorted and
// without repeats. A keyword keeps the case of what was typed (upper case
// when nothing or upper case was typed), as psql's do; a name is as the
// server has it.
std::vector<std::string> CompleteFrom(std::string_view word,
                                      const std::vector<std::string>& keywords,
                                      const std::vector<std::string>& names);

// The SQL keywords dbxsql completes.
const std::vector<std::string>& SqlKeywords();

class Completer {
 public:
  explicit Completer(Session& session) : session_(session) {}
  // The completions of `word`, which ends the text typed so far; a word
  // that begins with a backslash at the line's start is a meta command.
  std::vector<std::string> Candidates(std::string_view line, std::string_view word);

 private:
  void LoadNames();
  Session& session_;
  bool loaded_ = false;
  std::vector<std::string> names_;
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_COMPLETION_H
