// Turns lines of input into work for a session: lines that begin with a
// backslash are meta commands, everything else is cut into statements.
// Scripts, -c texts and the interactive shell all go through it.
#ifndef BWK_TOOLS_DBXSQL_INPUT_RUNNER_H
#define BWK_TOOLS_DBXSQL_INPUT_RUNNER_H

#include <istream>
#include <string>
#include <vector>

#include "tools/dbxsql/session.h"
#include "tools/dbxsql/statement_splitter.h"

namespace bwk::dbxsql {

class InputRunner {
 public:
  // `source` names the input in failure texts ("script.sql:3: "); empty for
  // none. With `stopOnError`, the first failure ends the input.
  InputRunner(Session& session, std::string source, bool stopOnError);

  // Runs what the line completes. False when the input should end: \q, or a
  // failure under stopOnError.
  bool AddLine(const std::string& line);
  // End of input: runs an unfinished statement as if it ended there.
  bool Finish();

  bool HasPending() const { return splitter_.HasPending(); }
  // Whether the lines are the rows of \copy ... FROM STDIN, up to "\.".
  bool CollectingCopy() const { return collecting_; }
  // The lines come from a person at a terminal (they are told how to end
  // \copy's rows).
  void SetInteractive() { interactive_ = true; }
  void DiscardPending() { splitter_.Clear(); }
  bool failed() const { return failed_; }
  bool quit() const { return quit_; }

 private:
  bool Run(const std::string& statement);
  bool RunMeta(const std::string& line);
  // \g [FILE]: the pending statement, else the last one, into FILE.
  bool RunBuffer(const std::string& target);
  // \i FILE, \ir FILE (relative to this input's directory).
  bool Include(const std::vector<std::string>& words, bool relative);
  // \copy; FROM STDIN collects the next lines when they come from a script
  // or a person, else reads standard input.
  bool Copy(const std::string& arguments);
  bool FinishCopy();
  std::string Prefix() const;
  bool Outcome(bool ok);

  Session& session_;
  std::string source_;
  bool stopOnError_;
  StatementSplitter splitter_;
  int line_ = 0;
  bool failed_ = false;
  bool quit_ = false;
  bool interactive_ = false;
  bool collecting_ = false;
  std::string copyArguments_;
  std::string copyData_;
};

// Runs every line of `input`. Returns false when something failed.
bool RunScript(Session& session, std::istream& input, const std::string& source, bool stopOnError,
               bool& quit);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_INPUT_RUNNER_H
