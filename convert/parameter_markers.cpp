#include "convert/parameter_markers.h"

#include <algorithm>

namespace bwk {
namespace {

// The server's identifier characters: bytes of 0x80 and above count as
// letters.
bool IsIdentStart(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsIdentCont(char c) {
  return IsIdentStart(c) || IsDigit(c) || c == '$';
}

struct Marker {
  std::size_t at;
  // The character before it is a letter, a digit, "_" or "$", to which a
  // number written in its place would join.
  bool afterWord;
};

// Walks a statement token by token, as far as tokens matter for markers, and
// within a token character by character of the client encoding.
class MarkerScanner {
 public:
  MarkerScanner(std::string_view sql, MarkerSyntax syntax) : sql_(sql), syntax_(syntax) {}

  std::vector<Marker> Run() {
    while (pos_ < sql_.size()) Step();
    return std::move(markers_);
  }

  // After Run: whether a token other than ";" follows the first ";".
  bool TokenAfterAnEnd() const { return tokenAfterEnd_; }
  // After Run: where the first token after the last such ";" begins, or 0.
  std::size_t LastStatementStart() const { return lastStart_; }
  // After Run: where the first numbered parameter begins, or npos.
  std::size_t FirstNumbered() const { return firstNumbered_; }

 private:
  char At(std::size_t i) const { return i < sql_.size() ? sql_[i] : '\0'; }
  bool Is(std::size_t i, char c) const { return i < sql_.size() && sql_[i] == c; }

  // The length of the character at i (< sql_.size()).
  std::size_t Width(std::size_t i) const {
    if (static_cast<unsigned char>(sql_[i]) < 0x80) return 1;
    return CharacterLength(syntax_.characters, sql_.substr(i));
  }
  void Advance() { pos_ += Width(pos_); }

  // One token, from pos_, which stands at a token's start.
  void Step() {
    char c = sql_[pos_];
    bool comment = (c == '-' && Is(pos_ + 1, '-')) || (c == '/' && Is(pos_ + 1, '*'));
    if (c == ';') {
      sawEnd_ = true;
      endPending_ = true;
    } else if (sawEnd_ && !comment && !IsBlank(c)) {
      tokenAfterEnd_ = true;
      if (endPending_) lastStart_ = pos_;
      endPending_ = false;
    }
    const bool afterWord = afterWord_;
    afterWord_ = false;
    if (c == '?') {
      markers_.push_back({pos_++, afterWord});
      afterWord_ = true;  // its number ends with a digit
    } else if (c == '\'') {
      Quoted('\'', !syntax_.standardConformingStrings);
    } else if (c == '"') {
      Quoted('"', false);
    } else if (c == '-' && Is(pos_ + 1, '-')) {
      LineComment();
    } else if (c == '/' && Is(pos_ + 1, '*')) {
      BlockComment();
    } else if (c == '$') {
      Dollar();
    } else if (IsIdentStart(c)) {
      Word();
    } else if (IsDigit(c)) {
      while (pos_ < sql_.size() && IsDigit(sql_[pos_])) ++pos_;
      afterWord_ = true;
    } else {
      Advance();
    }
  }

  // A literal or identifier from its opening `quote` at pos_ to its closing
  // one; a doubled quote stands for itself, and with `backslashes` a
  // backslash escapes the next character.
  void Quoted(char quote, bool backslashes) {
    ++pos_;
    while (pos_ < sql_.size()) {
      char c = sql_[pos_];
      if (backslashes && c == '\\') {
        // The escaped character is skipped whole: its second byte may be
        // a backslash or a quote.
        if (++pos_ < sql_.size()) Advance();
      } else if (c == quote && Is(pos_ + 1, quote)) {
        pos_ += 2;
      } else if (c == quote) {
        ++pos_;
        return;
      } else {
        Advance();
      }
    }
  }

  void LineComment() {
    while (pos_ < sql_.size() && sql_[pos_] != '\n' && sql_[pos_] != '\r') Advance();
  }

  void BlockComment() {
    int depth = 0;
    while (pos_ < sql_.size()) {
      if (sql_[pos_] == '/' && Is(pos_ + 1, '*')) {
        ++depth;
        pos_ += 2;
      } else if (sql_[pos_] == '*' && Is(pos_ + 1, '/')) {
        pos_ += 2;
        if (--depth == 0) return;
      } else {
        Advance();
      }
    }
  }

  // "$1" (a numbered parameter), "$tag$...$tag$" or "$$...$$" (a dollar
  // quote), or a lone "$".
  void Dollar() {
    afterWord_ = true;
    std::size_t i = pos_ + 1;
    if (IsDigit(At(i))) {
      if (firstNumbered_ == std::string_view::npos) firstNumbered_ = pos_;
      while (IsDigit(At(i))) ++i;
      pos_ = i;
      return;
    }
    if (IsIdentStart(At(i))) {
      while (i < sql_.size() && (IsIdentStart(sql_[i]) || IsDigit(sql_[i]))) i += Width(i);
    }
    if (!Is(i, '$')) {
      ++pos_;
      return;
    }
    // The closing delimiter begins at a character, never inside one.
    std::string_view delimiter = sql_.substr(pos_, i + 1 - pos_);
    std::size_t end = i + 1;
    while (end < sql_.size() && sql_.substr(end, delimiter.size()) != delimiter) end += Width(end);
    pos_ = std::min(end + delimiter.size(), sql_.size());
  }

  // An identifier or keyword, or the prefix of a literal: E'...' reads
  // backslash escapes, B'...', X'...' and U&'...' never do, and U&"..." is a
  // quoted identifier. N'...' is the keyword N and a plain literal.
  void Word() {
    char c = sql_[pos_];
    char lower = static_cast<char>(c | 0x20);
    if ((lower == 'e' || lower == 'b' || lower == 'x') && Is(pos_ + 1, '\'')) {
      ++pos_;
      Quoted('\'', lower == 'e');
      return;
    }
    if (lower == 'u' && Is(pos_ + 1, '&') && (Is(pos_ + 2, '\'') || Is(pos_ + 2, '"'))) {
      pos_ += 2;
      Quoted(sql_[pos_], false);
      return;
    }
    while (pos_ < sql_.size() && IsIdentCont(sql_[pos_])) Advance();
    afterWord_ = true;
  }

  std::string_view sql_;
  MarkerSyntax syntax_;
  std::size_t pos_ = 0;
  std::vector<Marker> markers_;
  // The token just read ended with a letter, digit, "_" or "$".
  bool afterWord_ = false;
  bool sawEnd_ = false;
  bool tokenAfterEnd_ = false;
  // A ";" was read and no token has followed it yet.
  bool endPending_ = false;
  std::size_t lastStart_ = 0;
  std::size_t firstNumbered_ = std::string_view::npos;
};

}  // namespace

std::vector<std::size_t> FindParameterMarkers(std::string_view sql, MarkerSyntax syntax) {
  std::vector<std::size_t> offsets;
  for (const Marker& m : MarkerScanner(sql, syntax).Run()) offsets.push_back(m.at);
  return offsets;
}

bool HoldsSeveralStatements(std::string_view sql, MarkerSyntax syntax) {
  // Every statement the host runs passes here: most hold no ";" at all.
  if (sql.find(';') == std::string_view::npos) return false;
  MarkerScanner scanner(sql, syntax);
  scanner.Run();
  return scanner.TokenAfterAnEnd();
}

std::size_t LastStatementStart(std::string_view sql, MarkerSyntax syntax) {
  if (sql.find(';') == std::string_view::npos) return 0;
  MarkerScanner scanner(sql, syntax);
  scanner.Run();
  return scanner.LastStatementStart();
}

std::size_t CountParameterMarkers(std::string_view sql, MarkerSyntax syntax) {
  return FindParameterMarkers(sql, syntax).size();
}

std::size_t FindNumberedParameter(std::string_view sql, MarkerSyntax syntax) {
  if (sql.find('$') == std::string_view::npos) return std::string_view::npos;
  MarkerScanner scanner(sql, syntax);
  scanner.Run();
  return scanner.FirstNumbered();
}

std::string NumberParameterMarkers(std::string_view sql, MarkerSyntax syntax) {
  std::vector<Marker> markers = MarkerScanner(sql, syntax).Run();
  std::string text;
  text.reserve(sql.size() + markers.size() * 4);
  std::size_t from = 0;
  std::size_t number = 0;
  for (const Marker& m : markers) {
    text.append(sql.substr(from, m.at - from));
    if (m.afterWord) text += ' ';
    text += '$';
    text += std::to_string(++number);
    from = m.at + 1;
    if (from < sql.size() && IsIdentCont(sql[from])) text += ' ';
  }
  text.append(sql.substr(from));
  return text;
}

}  // namespace bwk
