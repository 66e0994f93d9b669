// One connected session: runs statements through a command object, prints
// the rows as they come back, and keeps the first rows of the last result
// for \export.
#ifndef BWK_TOOLS_DBXSQL_SESSION_H
#define BWK_TOOLS_DBXSQL_SESSION_H

#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dbxpress.h"
#include "tools/dbxsql/command_pipe.h"
#include "tools/dbxsql/driver_host.h"
#include "tools/dbxsql/pager.h"
#include "tools/dbxsql/result_set.h"

namespace bwk::dbxsql {

// \x: a record a block of "NAME | VALUE" lines, or a table; auto: a
// record a block when a table would be wider than the terminal.
enum class Expanded { kOff, kOn, kAuto };

struct SessionSettings {
  std::string serverName;  // host:port/database as given to connect
  std::string user;
  bool csv = false;  // --csv, \pset format csv
  bool timing = false;
  Expanded expanded = Expanded::kOff;
  std::string nullText;  // \pset null: how a null shows (psql's default: nothing)
  bool pager = true;     // \pset pager: at a terminal, long results through PAGER
};

class Session {
 public:
  Session(Held<ISQLConnection> connection, SessionSettings settings, std::ostream& out,
          std::ostream& err);

  // Runs one statement and prints its rows or its affected-row count.
  // False (after printing the driver's text) when it failed.
  bool RunStatement(const std::string& sql);

  // \o: results go to the file at `path` from now on (replaced), or to the
  // shell command after the "|" of a `path` that begins with one, or to
  // standard output again when `path` is empty. The command of an earlier
  // \o is waited for. False, with the system's reason in `error`, when the
  // file cannot be written or the command cannot be started.
  bool SetOutput(const std::string& path, std::string& error);

  // Prints a result as a table or CSV; kept as the last result.
  void Show(ResultSet result);
  // Prints a status line ("OK", "(2 rows affected)"); CSV output leaves
  // these out and holds data only.
  void Note(const std::string& text);
  // Prints a line that answers a question (\version), in every format.
  void Say(const std::string& text);
  // Prints a failure: `errorPrefix` then the text.
  void Fail(const std::string& text);
  // Prints "Time: N ms" when timing is on.
  void ShowTiming(double milliseconds);
  // The widest a value is shown in a table: as wide as the terminal's line
  // leaves after the line's first blank; 0 (no limit) when standard output
  // is no terminal.
  std::size_t DisplayLimit() const;

  ISQLConnection* connection() const { return connection_.get(); }
  SessionSettings& settings() { return settings_; }
  const ResultSet& lastResult() const { return last_; }
  std::ostream& out() { return *out_; }
  // Standard output, whatever \o chose (\echo writes there, as in psql).
  std::ostream& standardOut() { return standardOut_; }

  // Put before every failure text, e.g. "script.sql:12: ".
  std::string errorPrefix;
  // Set by \begin, cleared by \commit and \rollback; shown in the prompt.
  bool inTransaction = false;
  // Set by \bind: text values for the "?" markers of the next statement,
  // which takes them (prepare, setParameter, execute) and clears them.
  std::vector<std::string> boundValues;
  // \set, -v: the variables statements and meta commands refer to.
  std::map<std::string, std::string> variables;
  // The last statement sent, which \g runs again on an empty buffer.
  std::string lastStatement;
  // The script being read, which \ir reads relative to; empty for none.
  std::string scriptPath;
  // A person at a terminal types the statements: results may go through the pager.
  bool interactive = false;

 private:
  friend class PagedScope;
  // Whether what is printed now may go through the pager: at a terminal,
  // to standard output, with the pager on.
  bool MayPage() const;

  Held<ISQLConnection> connection_;
  SessionSettings settings_;
  std::ostream& standardOut_;
  std::ostream* out_;
  std::unique_ptr<std::ofstream> file_;  // \o FILE
  std::unique_ptr<CommandPipe> pipe_;    // \o |COMMAND
  std::ostream& err_;
  ResultSet last_;
  std::ostream* paged_ = nullptr;  // standard output through a PagedScope
};

// While one lives, what the session prints to standard output is held and
// goes through the pager when it turns out taller or wider than the screen,
// as a statement's result does: for the listings of meta commands. Nothing
// changes when the session would not page a result.
class PagedScope {
 public:
  explicit PagedScope(Session& session);
  ~PagedScope();
  PagedScope(const PagedScope&) = delete;
  PagedScope& operator=(const PagedScope&) = delete;

 private:
  Session& session_;
  std::unique_ptr<PagedOutput> output_;
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_SESSION_H
