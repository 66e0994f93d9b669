// Tab completion at the prompt: SQL keywords, meta commands, and the
// names of tables, views, columns and functions, which the driver's
// metadata calls give once a session (the first Tab asks; the list is
// kept), chosen by where the cursor stands (completion_place.h).
#ifndef BWK_TOOLS_DBXSQL_COMPLETION_H
#define BWK_TOOLS_DBXSQL_COMPLETION_H

#include <map>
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
  // The completions of `word`, which ends `line` (the text typed before the
  // cursor; `rest` is what follows it), by where it stands (PlaceOf): a
  // meta command's name, a table or view, a column of the tables the
  // statement names, a database after \c; else keywords and every name.
  std::vector<std::string> Candidates(std::string_view line, std::string_view word,
                                      std::string_view rest = {});

 private:
  void LoadNames();
  std::vector<std::string> Databases();
  Session& session_;
  bool loaded_ = false;
  std::vector<std::string> names_;      // every table, view, column and function
  std::vector<std::string> relations_;  // tables and views
  std::map<std::string, std::vector<std::string>> columns_;  // by table
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_COMPLETION_H
