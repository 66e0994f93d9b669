// Cuts input lines into SQL statements at the semicolons that end them.
// A semicolon inside a quoted string, a quoted name, a dollar-quoted body or
// a comment does not end a statement, so a function body with semicolons in
// it arrives whole. Lines are fed one at a time; a statement may span lines
// and one line may hold several statements.
#ifndef BWK_TOOLS_DBXSQL_STATEMENT_SPLITTER_H
#define BWK_TOOLS_DBXSQL_STATEMENT_SPLITTER_H

#include <string>
#include <string_view>
#include <vector>

namespace bwk::dbxsql {

class StatementSplitter {
 public:
  // Adds one line, without its line break. A backslash where a statement
  // would begin starts a meta command, which takes the rest of the line:
  // returns its position, or npos when there is none.
  std::size_t AddLine(std::string_view line);

  // The statements completed so far, without their semicolons, and forgets
  // them. Statements that hold nothing but blanks and comments are dropped.
  std::vector<std::string> TakeComplete();

  // Whether text waits for its semicolon (blanks and comments do not count,
  // an open quote does).
  bool HasPending() const;

  // The unfinished statement, for the end of the input; empty when there is
  // none. Forgets it.
  std::string TakePending();

  // Whether the next line continues a quoted text or a comment, where a
  // leading backslash is text and not a meta command.
  bool InsideLiteral() const { return state_ != State::kCode; }

  // Forgets everything not yet taken.
  void Clear();

 private:
  enum class State { kCode, kSingleQuote, kDoubleQuote, kDollarQuote, kBlockComment };

  // Scans line[i...] in the current state; returns the index after what it
  // consumed.
  std::size_t Step(std::string_view line, std::size_t i);
  std::size_t StepCode(std::string_view line, std::size_t i);
  void EndStatement();

  State state_ = State::kCode;
  bool escapes_ = false;     // inside an E'...' string, where backslash escapes
  int commentDepth_ = 0;     // block comments nest
  std::string dollarTag_;    // the whole "$tag$" that closes a dollar quote
  std::string current_;      // the statement being read
  bool hasContent_ = false;  // current_ holds more than blanks and comments
  std::vector<std::string> complete_;
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_STATEMENT_SPLITTER_H
