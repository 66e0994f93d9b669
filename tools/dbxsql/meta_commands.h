// The backslash commands of the shell: catalogue listings through the
// metadata interface, column descriptions, transactions and connection
// options through the connection interface, and the shell's own settings.
#ifndef BWK_TOOLS_DBXSQL_META_COMMANDS_H
#define BWK_TOOLS_DBXSQL_META_COMMANDS_H

#include <string>
#include <vector>

#include "tools/dbxsql/session.h"

namespace bwk::dbxsql {

enum class MetaOutcome { kDone, kFailed, kQuit };

// A meta command line cut into its words; `rest` is everything after the
// command's name, for commands that take a statement.
struct MetaArgs {
  std::vector<std::string> words;  // split at blanks, quotes kept (patterns)
  std::vector<std::string> plain;  // as psql reads them (MetaWords)
  std::string rest;
  std::string raw;      // as typed: no variables put in
  bool system = false;  // the name had an S: include the server's own objects
};

// Runs one line that begins with a backslash.
MetaOutcome RunMetaCommand(Session& session, const std::string& line);

// Cuts a meta command line into its name (in `name`) and arguments, with
// the session's variables put in (see SubstituteMetaVariables).
MetaArgs ParseMetaLine(const Session& session, const std::string& line, std::string& name);

// The words of `args` as psql reads them (MetaWords).
inline const std::vector<std::string>& PlainWords(const MetaArgs& args) {
  return args.plain;
}

// Where \o and \g send results: "|COMMAND" when the arguments begin with
// "|" (the rest of the line as typed, as psql takes it), else the first
// word (a file), else nothing.
std::string OutputTarget(const MetaArgs& args);

// The text of \?.
std::string MetaHelpText();

// The meta commands' names, for completion ("\\dt", "\\dtS", ...).
std::vector<std::string> MetaCommandNames();

// The handlers, by area.
MetaOutcome ListTables(Session& session, const MetaArgs& args);
MetaOutcome ListColumns(Session& session, const MetaArgs& args);
MetaOutcome ListIndices(Session& session, const MetaArgs& args);
MetaOutcome ListProcedures(Session& session, const MetaArgs& args);
MetaOutcome ListViews(Session& session, const MetaArgs& args);
MetaOutcome ListDatabases(Session& session, const MetaArgs& args);
MetaOutcome ListUsers(Session& session, const MetaArgs& args);
MetaOutcome ListRoles(Session& session, const MetaArgs& args);
MetaOutcome ListTypes(Session& session, const MetaArgs& args);
MetaOutcome DescribeQuery(Session& session, const MetaArgs& args);
// \d NAME: the columns (declared type, collation, not-null, default),
// indexes, checks and foreign keys of each table or view NAME matches.
MetaOutcome DescribeRelation(Session& session, const std::string& typed);
MetaOutcome BeginTransaction(Session& session, const MetaArgs& args);
MetaOutcome CommitTransaction(Session& session, const MetaArgs& args);
MetaOutcome RollbackTransaction(Session& session, const MetaArgs& args);
MetaOutcome IsolationLevel(Session& session, const MetaArgs& args);
MetaOutcome ServerVersion(Session& session, const MetaArgs& args);
MetaOutcome ConnectionInfo(Session& session, const MetaArgs& args);
MetaOutcome ExportValue(Session& session, const MetaArgs& args);
MetaOutcome BindValues(Session& session, const MetaArgs& args);
MetaOutcome PrintSetting(Session& session, const MetaArgs& args);
MetaOutcome ExpandedDisplay(Session& session, const MetaArgs& args);
MetaOutcome Echo(Session& session, const MetaArgs& args);
MetaOutcome OutputTo(Session& session, const MetaArgs& args);
MetaOutcome SetVariable(Session& session, const MetaArgs& args);
MetaOutcome UnsetVariable(Session& session, const MetaArgs& args);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_META_COMMANDS_H
