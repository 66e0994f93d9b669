#include "tools/dbxsql/statement_splitter.h"

#include <cctype>

namespace bwk::dbxsql {
namespace {

bool IsIdentifierChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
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

// The length of a dollar-quote tag ("$$" or "$name$") starting at line[i],
// or 0 when none starts there.
std::size_t DollarTagLength(std::string_view line, std::size_t i) {
  std::size_t j = i + 1;
  if (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) return 0;
  while (j < line.size() && IsIdentifierChar(line[j])) ++j;
  return j < line.size() && line[j] == '$' ? j + 1 - i : 0;
}

}  // namespace

std::size_t StatementSplitter::AddLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (state_ == State::kCode && !hasContent_ && line[i] == '\\') return i;
    i = Step(line, i);
  }
  current_ += '\n';
  return std::string_view::npos;
}

std::size_t StatementSplitter::Step(std::string_view line, std::size_t i) {
  const char c = line[i];
  switch (state_) {
    case State::kCode:
      return StepCode(line, i);
    case State::kSingleQuote:
      current_ += c;
      if (escapes_ && c == '\\' && i + 1 < line.size()) {
        current_ += line[i + 1];
        return i + 2;
      }
      if (c == '\'') state_ = State::kCode;
      return i + 1;
    case State::kDoubleQuote:
      current_ += c;
      if (c == '"') state_ = State::kCode;
      return i + 1;
    case State::kDollarQuote:
      if (line.substr(i, dollarTag_.size()) == dollarTag_) {
        current_ += dollarTag_;
        state_ = State::kCode;
        return i + dollarTag_.size();
      }
      current_ += c;
      return i + 1;
    case State::kBlockComment:
      if (line.substr(i, 2) == "*/" || line.substr(i, 2) == "/*") {
        current_ += line.substr(i, 2);
        commentDepth_ += line[i] == '/' ? 1 : -1;
        if (commentDepth_ == 0) state_ = State::kCode;
        return i + 2;
      }
      current_ += c;
      return i + 1;
  }
  return i + 1;
}

std::size_t StatementSplitter::StepCode(std::string_view line, std::size_t i) {
  const char c = line[i];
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
  if (!IsBlank(c)) hasContent_ = true;
  const bool afterIdentifier = i > 0 && IsIdentifierChar(line[i - 1]);
  if (c == '\'') {
    // E'...' and e'...' take backslash escapes; 'abc' and x'..' do not.
    escapes_ = i > 0 && (line[i - 1] == 'E' || line[i - 1] == 'e') &&
               !(i > 1 && IsIdentifierChar(line[i - 2]));
    state_ = State::kSingleQuote;
  } else if (c == '"') {
    state_ = State::kDoubleQuote;
  } else if (c == '$' && !afterIdentifier) {
    if (std::size_t n = DollarTagLength(line, i)) {
      dollarTag_ = std::string(line.substr(i, n));
      current_ += dollarTag_;
      state_ = State::kDollarQuote;
      return i + n;
    }
  }
  current_ += c;
  return i + 1;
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
  return hasContent_ || state_ != State::kCode;
}

std::string StatementSplitter::TakePending() {
  std::string pending = HasPending() ? Trimmed(current_) : std::string();
  Clear();
  return pending;
}

void StatementSplitter::Clear() {
  state_ = State::kCode;
  escapes_ = false;
  commentDepth_ = 0;
  dollarTag_.clear();
  current_.clear();
  hasContent_ = false;
  complete_.clear();
}

}  // namespace bwk::dbxsql
