/*
 * Replaces :NAME, :'NAME' and :"NAME" references with values from the caller's lookup, in SQL, in
 * a meta command's argument text and in its separate words. Three scanners walk their input once
 * from left to right and decide where a colon counts. They hand it to Reference, which appends the
 * value in the requested quoting and returns the index to go on from. Values go straight to the
 * output and are not scanned again, so a colon or quote inside a value starts nothing.
 */
#include "tools/dbxsql/variables.h"

#include <cctype>
#include <utility>

namespace bwk::dbxsql {
namespace {

// The cast is required: std::isalnum is undefined for negative values, which bytes from 0x80 up
// have where char is signed.
bool IsNameCharacter(char c) {
  // Bytes of multibyte characters count as letters, as in psql.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// `text` in `quote`s, each inside doubled.
std::string Doubled(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote) out += c;
    out += c;
  }
  return out + quote;
}

// The name at `text[i]`, up to `close` when that is not 0 (then the close
// must follow); empty when there is none.
std::string NameAt(std::string_view text, std::size_t i, char close, std::size_t& end) {
  std::size_t j = i;
  while (j < text.size() && IsNameCharacter(text[j])) ++j;
  if (j == i) return "";
  if (close != 0) {
    // A missing close means no name at all: in :'ab c' the name stops at the blank, so nothing is
    // replaced and `end` stays untouched.
    if (j >= text.size() || text[j] != close) return "";
    end = j + 1;
  } else {
    end = j;
  }
  return std::string(text.substr(i, j - i));
}

// Replaces a reference at text[i] == ':' into `out`; returns the index
// after it, or i when there is none there (the ':' is then copied).
std::size_t Reference(std::string_view text, std::size_t i, const VariableLookup& lookup, bool meta,
                      std::string& out) {
  const char next = i + 1 < text.size() ? text[i + 1] : '\0';
  std::size_t end = 0;
  std::string name;
  char quote = 0;
  if (next == '\'' || next == '"') {
    quote = next;
    name = NameAt(text, i + 2, quote, end);
  } else {
    name = NameAt(text, i + 1, 0, end);
  }
  const std::string* value = name.empty() ? nullptr : lookup(name);
  // An unset variable, like a missing name, consumes nothing. A replaced reference ends at i + 2
  // or later, so callers can take a result of i as "no reference".
  if (!value) return i;
  if (quote == '"') {
    out += QuoteIdentifier(*value);
  } else if (quote == '\'') {
    // A meta command's word reads '' back as a quote (UnquotedWord).
    out += meta ? Doubled(*value, '\'') : QuoteLiteral(*value);
  } else {
    out += *value;
  }
  return end;
}

// The end of a dollar quote's opening tag at text[i] == '$' ("$$",
// "$tag$"), or npos when there is none.
std::size_t DollarTagEnd(std::string_view text, std::size_t i) {
  std::size_t j = i + 1;
  // $1 is a statement parameter, not the start of a dollar quote.
  if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
    return std::string_view::npos;
  while (j < text.size() && IsNameCharacter(text[j])) ++j;
  return j < text.size() && text[j] == '$' ? j + 1 : std::string_view::npos;
}

}  // namespace

// Applies the same character test as NameAt, so a reference reads an accepted name back whole. A
// digit may come first.
bool IsVariableName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

// The blank before E keeps it from joining a word in front, as in LIKE:'v'. The value a\b' comes
// out as E'a\\b''' after that blank.
std::string QuoteLiteral(std::string_view text) {
  const bool backslash = text.find('\\') != std::string_view::npos;
  std::string out = backslash ? " E'" : "'";
  for (char c : text) {
    if (c == '\'' || (backslash && c == '\\')) out += c;
    out += c;
  }
  return out + "'";
}

std::string QuoteIdentifier(std::string_view text) {
  return Doubled(text, '"');
}

// Each branch recognises one construct at i and copies it whole, so a colon inside it is never
// examined. An unterminated quote or comment runs to the end of the text.
std::string SubstituteSqlVariables(std::string_view sql, const VariableLookup& lookup) {
  std::string out;
  std::size_t i = 0;
  // Copies text[i..end) and moves on.
  const auto copyTo = [&](std::size_t end) {
    out.append(sql.substr(i, end - i));
    i = end;
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      // E'...' takes backslash escapes; '' and "" stay inside.
      const bool escapes = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e');
      std::size_t j = i + 1;
      while (j < sql.size() && sql[j] != c) j += escapes && sql[j] == '\\' ? 2 : 1;
      // An escape at the very end can carry j past the text, so the new position is capped at its
      // size.
      copyTo(std::min(j + 1, sql.size()));
    } else if (sql.compare(i, 2, "--") == 0) {
      const std::size_t end = sql.find('\n', i);
      copyTo(end == std::string_view::npos ? sql.size() : end);
    } else if (sql.compare(i, 2, "/*") == 0) {
      std::size_t j = i + 2;
      for (int depth = 1; j < sql.size() && depth > 0;) {
        if (sql.compare(j, 2, "/*") == 0) {
          ++depth;
          j += 2;
        } else if (sql.compare(j, 2, "*/") == 0) {
          --depth;
          j += 2;
        } else {
          ++j;
        }
      }
      copyTo(j);
    } else if (c == '$' && (i == 0 || !IsNameCharacter(sql[i - 1])) &&
               DollarTagEnd(sql, i) != std::string_view::npos) {
      // Only the same tag closes the quote, so $a$ :x $$ :y $a$ is one piece. A $ after a name
      // character belongs to that name and does not get here.
      const std::size_t tagEnd = DollarTagEnd(sql, i);
      const std::string_view tag = sql.substr(i, tagEnd - i);
      const std::size_t close = sql.find(tag, tagEnd);
      copyTo(close == std::string_view::npos ? sql.size() : close + tag.size());
    } else if (c == ':' && sql.compare(i, 2, "::") == 0) {
      // Both colons are taken together; otherwise the second one in x::date would be read as a
      // reference to a variable "date".
      copyTo(i + 2);
    } else if (c == ':') {
      const std::size_t end = Reference(sql, i, lookup, false, out);
      if (end == i) {
        copyTo(i + 1);
      } else {
        i = end;
      }
    } else {
      copyTo(i + 1);
    }
  }
  return out;
}

std::string SubstituteMetaVariables(std::string_view arguments, const VariableLookup& lookup) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < arguments.size();) {
    const char c = arguments[i];
    // A doubled quote switches the state twice and so stays inside. The quotes of a replaced
    // :'NAME' are not seen here, because Reference skips them.
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == ':') {
      const std::size_t end = Reference(arguments, i, lookup, true, out);
      if (end != i) {
        i = end;
        continue;
      }
    }
    // The escaped character goes out along with its backslash, so that \' does not end the quoted
    // part.
    if (quoted && c == '\\' && i + 1 < arguments.size()) out += arguments[i++];
    out += arguments[i++];
  }
  return out;
}

std::vector<std::string> MetaWords(std::string_view arguments, const VariableLookup& lookup) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from `word` being empty, so that '' or a variable with an empty value still yields
  // an empty word.
  bool inWord = false;
  char quote = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char c = arguments[i];
    if (quote == '\'') {
      if (c == '\'' && i + 1 < arguments.size() && arguments[i + 1] == '\'') {
        word += c;
        ++i;
      } else if (c == '\'') {
        quote = 0;
      } else if (c == '\\' && i + 1 < arguments.size()) {
        const char e = arguments[++i];
        word += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      } else {
        word += c;
      }
      continue;
    }
    if (quote == '"') {
      if (c == '"') quote = 0;
      word += c;
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::exchange(word, {}));
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      quote = c;
    } else if (c == '"') {
      quote = c;
      word += c;
    } else if (const std::size_t end = c == ':' ? Reference(arguments, i, lookup, false, word) : i;
               end != i) {
      // The loop's own ++i then lands on `end`.
      i = end - 1;
    } else {
      word += c;
    }
  }
  // Also delivers a word whose quote was never closed.
  if (inWord) words.push_back(word);
  return words;
}

}  // namespace bwk::dbxsql
