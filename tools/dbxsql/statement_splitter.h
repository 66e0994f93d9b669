// Cuts input lines into SQL statements at the semicolons that end them.
// A semicolon inside a quoted string, a quoted name, a dollar-quoted body or
// a comment does not end a statement, so a function body with semicolons in
// it arrives whole. Lines are fed one at a time; a statement may span lines
// and one line may hold several statements.
//
// The text is read by characters of the connection's client encoding: in
// SJIS, SHIFT_JIS_2004, BIG5, GBK, GB18030 and JOHAB the second byte of a
// character may be a backslash, a quote or a semicolon that is none.
#ifndef BWK_TOOLS_DBXSQL_STATEMENT_SPLITTER_H
#define BWK_TOOLS_DBXSQL_STATEMENT_SPLITTER_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bwk::dbxsql {

// The length in bytes of the character that begins a text: at least 1 and
// never beyond the text's end.
using CharacterLength = std::function<std::size_t(std::string_view)>;

class StatementSplitter {
 public:
  // How the lines added from now on are cut into characters; an empty
  // function (the default) reads every byte as a character.
  void SetCharacters(CharacterLength characters) { characters_ = std::move(characters); }

  // Adds one line, without its line break. A backslash outside quotes and
  // comments starts a meta command, which takes the rest of the line:
  // returns its position, or npos when there is none. A statement begun
  // before it stays pending (\g runs it).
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
  // The length of the character at line[i].
  std::size_t Width(std::string_view line, std::size_t i) const;
  std::size_t DollarTagLength(std::string_view line, std::size_t i) const;
  // Appends the character at line[i]; returns the index after it.
  std::size_t Take(std::string_view line, std::size_t i);
  void EndStatement();

  State state_ = State::kCode;
  bool escapes_ = false;     // inside an E'...' string, where backslash escapes
  int commentDepth_ = 0;     // block comments nest
  std::string dollarTag_;    // the whole "$tag$" that closes a dollar quote
  std::string current_;      // the statement being read
  bool hasContent_ = false;  // current_ holds more than blanks and comments
  // Outside quotes: the character before is a letter, digit, "_", "$" or
  // one of 0x80 and above (a "$" after it belongs to a name), and it is an
  // "E" that begins a word (its quote opens an E'...' string).
  bool afterIdentifier_ = false;
  bool afterLoneE_ = false;
  CharacterLength characters_;
  std::vector<std::string> complete_;
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_STATEMENT_SPLITTER_H
