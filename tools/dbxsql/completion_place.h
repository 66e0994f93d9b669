// Where the cursor is in what was typed, for Tab completion: what kind of
// name may stand there, as psql's basic rules tell. Pure functions.
#ifndef BWK_TOOLS_DBXSQL_COMPLETION_PLACE_H
#define BWK_TOOLS_DBXSQL_COMPLETION_PLACE_H

#include <string>
#include <string_view>
#include <vector>

namespace bwk::dbxsql {

struct CompletionPlace {
  enum class Kind {
    kAny,       // keywords and every name
    kMeta,      // a meta command's name
    kRelation,  // a table or view: after FROM, JOIN, INTO, UPDATE, TABLE, \d
    kColumn,    // a column of `tables`: after "NAME." or in a statement naming tables
    kDatabase,  // a database: after \c
  };
  Kind kind = Kind::kAny;
  // For kColumn: the tables (as the server names them: unquoted names
  // folded to lower case) whose columns fit, aliases resolved.
  std::vector<std::string> tables;
  // For kColumn after "NAME.": what the word keeps in front of the column
  // ("c." of "c.na"); the candidates begin with it.
  std::string qualifier;
};

// The place of `word`, which ends `typed` (the line up to the cursor);
// `rest` is the line after the cursor, whose FROM may name the tables of a
// select list being typed.
CompletionPlace PlaceOf(std::string_view typed, std::string_view word, std::string_view rest);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_COMPLETION_PLACE_H
