/*
 * Splits SQL text into statements with a small state machine. AddLine walks a line through Step,
 * which handles quoted text and block comments itself and hands ordinary code to StepCode; the
 * text is copied into current_ on the way, and each call returns the next index. A semicolon in
 * code makes EndStatement move current_ to complete_. State, nesting depth and dollar tag survive
 * between lines, so a quote may span them. Take finished statements before calling TakePending or
 * Clear, since both empty complete_.
 */
#include "tools/dbxsql/statement_splitter.h"

#include <cctype>

namespace bwk::dbxsql {
namespace {

bool IsIdentifierChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool IsNameChar(char c) {
  return IsIdentifierChar(c) || c == '$';
}

bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// The length of a dollar-quote tag ("$$" or "$name$") starting at line[i],
// or 0 when none starts there.
std::size_t StatementSplitter::DollarTagLength(std::string_view line, std::size_t i) const {
  // For "$fn$" at i = 0, j stops at 3 and the length is 4; for "$$" it is 2. A digit straight
  // after the "$" rules a tag out, so "$1" stays plain text.
  std::size_t j = i + 1;
  if (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) return 0;
  while (j < line.size() && IsIdentifierChar(line[j])) j += Width(line, j);
  return j < line.size() && line[j] == '$' ? j + 1 - i : 0;
}

std::size_t StatementSplitter::Width(std::string_view line, std::size_t i) const {
  if (!characters_ || static_cast<unsigned char>(line[i]) < 0x80) return 1;
  // The scan advances by this value, so a result of 0 from characters_ would keep AddLine looping
  // forever.
  return characters_(line.substr(i));
}

std::size_t StatementSplitter::Take(std::string_view line, std::size_t i) {
  const std::size_t n = Width(line, i);
  current_ += line.substr(i, n);
  return i + n;
}

std::size_t StatementSplitter::AddLine(std::string_view line) {
  std::size_t i = 0;
  // The line break before the line is a blank.
  afterIdentifier_ = false;
  afterLoneE_ = false;
  while (i < line.size()) {
    if (state_ == State::kCode && line[i] == '\\') {
      // What was typed before it stays for the next lines or for \g.
      if (hasContent_) current_ += '\n';
      return i;
    }
    i = Step(line, i);
  }
  // Without this break a "--" comment would run on into the next line, and quoted text would lose
  // its newline.
  current_ += '\n';
  return std::string_view::npos;
}

std::size_t StatementSplitter::Step(std::string_view line, std::size_t i) {
  const char c = line[i];
  switch (state_) {
    case State::kCode:
      return StepCode(line, i);
    case State::kSingleQuote:
      if (escapes_ && c == '\\' && i + 1 < line.size()) {
        // The escaped character goes whole: its second byte may be a quote.
        current_ += c;
        return Take(line, i + 1);
      }
      if (c == '\'') state_ = State::kCode;
      return Take(line, i);
    case State::kDoubleQuote:
      if (c == '"') state_ = State::kCode;
      return Take(line, i);
    case State::kDollarQuote:
      if (line.substr(i, dollarTag_.size()) == dollarTag_) {
        current_ += dollarTag_;
        state_ = State::kCode;
        return i + dollarTag_.size();
      }
      return Take(line, i);
    case State::kBlockComment:
      if (line.substr(i, 2) == "*/" || line.substr(i, 2) == "/*") {
        current_ += line.substr(i, 2);
        commentDepth_ += line[i] == '/' ? 1 : -1;
        if (commentDepth_ == 0) state_ = State::kCode;
        return i + 2;
      }
      return Take(line, i);
  }
  return Take(line, i);
}

std::size_t StatementSplitter::StepCode(std::string_view line, std::size_t i) {
  const char c = line[i];
  // The flags describe the previous character, so they are copied before being overwritten for c.
  // In "nameE'" the E follows a name character, so its quote takes no escapes.
  const bool afterIdentifier = afterIdentifier_;
  const bool afterLoneE = afterLoneE_;
  afterIdentifier_ = IsNameChar(c);
  afterLoneE_ = (c == 'E' || c == 'e') && !afterIdentifier;
  if (c == ';') {
    EndStatement();
    return i + 1;
  }
  if (line.substr(i, 2) == "--") {
    current_ += line.substr(i);
    return line.size();
  }
  if (line.substr(i, 2) == "/*") {
    current_ += "/*";
    state_ = State::kBlockComment;
    commentDepth_ = 1;
    return i + 2;
  }
  // Comments have returned by now, so they never count as content.
  if (!IsBlank(c)) hasContent_ = true;
  if (c == '\'') {
    // E'...' and e'...' take backslash escapes; 'abc' and x'..' do not.
    escapes_ = afterLoneE;
    state_ = State::kSingleQuote;
  } else if (c == '"') {
    state_ = State::kDoubleQuote;
  } else if (c == '$' && !afterIdentifier) {
    if (std::size_t n = DollarTagLength(line, i)) {
      dollarTag_ = std::string(line.substr(i, n));
      current_ += dollarTag_;
      afterIdentifier_ = false;  // for what follows its closing tag
      state_ = State::kDollarQuote;
      return i + n;
    }
  }
  return Take(line, i);
}

void StatementSplitter::EndStatement() {
  if (hasContent_) complete_.push_back(Trimmed(current_));
  current_.clear();
  hasContent_ = false;
}

std::vector<std::string> StatementSplitter::TakeComplete() {
  std::vector<std::string> taken;
  taken.swap(complete_);
  return taken;
}

bool StatementSplitter::HasPending() const {
  // Quotes have already set hasContent_, so the state test matters for an unclosed block comment.
  return hasContent_ || state_ != State::kCode;
}

std::string StatementSplitter::TakePending() {
  std::string pending = HasPending() ? Trimmed(current_) : std::string();
  Clear();
  return pending;
}

// Leaves characters_ in place, so later lines are still cut in the same encoding.
void StatementSplitter::Clear() {
  state_ = State::kCode;
  escapes_ = false;
  commentDepth_ = 0;
  dollarTag_.clear();
  current_.clear();
  hasContent_ = false;
  afterIdentifier_ = false;
  afterLoneE_ = false;
  complete_.clear();
}

}  // namespace bwk::dbxsql
