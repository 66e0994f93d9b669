/*
 * Parses a \copy command into a CopyRequest and converts rows to and from that request's format.
 * ParseCopyCommand cuts a leading query off with QueryEnd, splits the rest into tokens, walks them
 * with one index through table, columns, direction and place, and leaves what remains to
 * TakeOptions. CopyReader and AppendCopyRow then work from the request's delimiter, quote and null
 * text. CopyReader holds references to its stream and request, so both must outlive it.
 */
#include "tools/dbxsql/copy_format.h"

#include <cctype>

namespace bwk::dbxsql {
namespace {

// The cast is needed because tolower is undefined for negative values other than EOF, which a
// plain char above 0x7F can become.
std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The command's tokens: words, 'quoted' texts (quotes taken off, '' a
// quote; `quoted` marks them), and "(", ")" and "," alone.
struct Token {
  std::string text;
  bool quoted = false;
};

// Each branch moves i past what it consumed, since the loop header does not. T(a,b) gives six
// tokens.
bool Tokens(const std::string& text, std::vector<Token>& tokens, std::string& error) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '(' || c == ')' || c == ',') {
      tokens.push_back({std::string(1, c)});
      ++i;
    } else if (c == '\'') {
      Token token{"", true};
      // Runs until a lone quote; a doubled one is stepped over as a pair, so 'it''s' becomes it's.
      for (++i;; ++i) {
        if (i >= text.size()) {
          error = "\\copy: a quoted text is not closed";
          return false;
        }
        if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
          token.text += '\'';
          ++i;
        } else if (text[i] == '\'') {
          ++i;
          break;
        } else {
          token.text += text[i];
        }
      }
      tokens.push_back(token);
    } else {
      // A word; double quotes keep blanks and parentheses inside it.
      Token token;
      // Double quotes stay in the text, because names go into SQL as typed: s."a b" is one token,
      // quotes included. The character that ends a word is left for the outer loop.
      bool quoted = false;
      for (; i < text.size(); ++i) {
        const char d = text[i];
        if (d == '"') quoted = !quoted;
        if (!quoted && (std::isspace(static_cast<unsigned char>(d)) || d == '(' || d == ')' ||
                        d == ',' || d == '\'')) {
          break;
        }
        token.text += d;
      }
      tokens.push_back(token);
    }
  }
  return true;
}

// The one character of an option's value.
bool OneCharacter(const std::string& option, const Token* value, char& out, std::string& error) {
  if (!value || value->text.size() != 1) {
    error = "\\copy: " + option + " takes one character in single quotes";
    return false;
  }
  out = value->text[0];
  return true;
}

// Reads the options from tokens[i...] into `request`.
bool TakeOptions(const std::vector<Token>& tokens, std::size_t i, CopyRequest& request,
                 bool& nullGiven, bool& delimiterGiven, std::string& error) {
  const auto at = [&](std::size_t k) { return k < tokens.size() ? &tokens[k] : nullptr; };
  while (i < tokens.size()) {
    // A quoted token cannot name an option: it becomes the empty word and ends in the error below.
    const std::string word = tokens[i].quoted ? "" : Lowered(tokens[i].text);
    ++i;
    if (word == "with" || word == "(" || word == ")" || word == ",") continue;
    // An option's value may follow AS.
    const auto value = [&]() {
      // Only an unquoted AS is stepped over, so NULL 'as' sets the text as. Past the last token
      // the result is null and i exceeds the size, which at() and the loop test allow for.
      if (at(i) && !at(i)->quoted && Lowered(at(i)->text) == "as") ++i;
      return at(i++);
    };
    if (word == "csv") {
      request.csv = true;
    } else if (word == "header") {
      // HEADER [true|false|on|off|1|0]
      if (const Token* next = at(i); next && !next->quoted) {
        const std::string v = Lowered(next->text);
        // The next token is consumed only when it reads as a boolean; in HEADER CSV the word CSV
        // stays for the next round.
        if (v == "true" || v == "on" || v == "1" || v == "false" || v == "off" || v == "0") {
          request.header = v == "true" || v == "on" || v == "1";
          ++i;
          continue;
        }
      }
      request.header = true;
    } else if (word == "format") {
      const Token* v = value();
      const std::string format = v ? Lowered(v->text) : "";
      if (format != "csv" && format != "text") {
        error = "\\copy: FORMAT is csv or text";
        return false;
      }
      request.csv = format == "csv";
    } else if (word == "delimiter") {
      if (!OneCharacter("DELIMITER", value(), request.delimiter, error)) return false;
      delimiterGiven = true;
    } else if (word == "quote") {
      if (!OneCharacter("QUOTE", value(), request.quote, error)) return false;
    } else if (word == "null") {
      const Token* v = value();
      if (!v || !v->quoted) {
        error = "\\copy: NULL takes a text in single quotes";
        return false;
      }
      request.nullText = v->text;
      nullGiven = true;
    } else {
      // No value was taken on this path, so i - 1 is still the option itself.
      error = "\\copy: option " + tokens[i - 1].text +
              " is not supported (CSV, HEADER, DELIMITER, NULL, QUOTE, FORMAT)";
      return false;
    }
  }
  return true;
}

}  // namespace

// The end of "(QUERY)" at text[0]: the index after its closing
// parenthesis, quotes and nested parentheses skipped; npos when it does
// not close.
std::size_t QueryEnd(const std::string& text) {
  // A doubled quote needs no case of its own: it closes the literal and reopens it at once. In
  // (f(')')) the depth goes 1, 2, 1, 0, the quoted parenthesis is not counted, and the result is
  // 8.
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string::npos;
}

std::optional<CopyRequest> ParseCopyCommand(const std::string& given, std::string& error) {
  CopyRequest request;
  std::string text = given.substr(std::min(given.size(), given.find_first_not_of(" \t")));
  if (text.starts_with('(')) {
    // (QUERY) TO ...: the query is the SQL between the parentheses.
    const std::size_t end = QueryEnd(text);
    if (end == std::string::npos) {
      error = "\\copy: the query in parentheses is not closed";
      return std::nullopt;
    }
    // end counts both parentheses: for (select 1) it is 10, and the 8 characters from index 1 are
    // the SQL. One plain word then replaces it in the text, so the SQL is never tokenized.
    request.query = text.substr(1, end - 2);
    text = "query" + text.substr(end);
  }
  std::vector<Token> tokens;
  if (!Tokens(text, tokens, error)) return std::nullopt;
  std::size_t i = 0;
  if (tokens.empty() || tokens[0].quoted || tokens[0].text == "(") {
    error = "\\copy needs TABLE [(COLUMNS)] FROM|TO FILE|STDIN|STDOUT";
    return std::nullopt;
  }
  request.table = request.query.empty() ? tokens[i].text : "(" + request.query + ") AS q";
  ++i;
  if (i < tokens.size() && tokens[i].text == "(" && !tokens[i].quoted) {
    for (++i; i < tokens.size() && tokens[i].text != ")"; ++i) {
      if (tokens[i].text != ",") request.columns.push_back(tokens[i].text);
    }
    // The test reads i before the increment: at the closing parenthesis it steps over it, and past
    // the last token it reports the open list.
    if (i++ >= tokens.size()) {
      error = "\\copy: the column list is not closed";
      return std::nullopt;
    }
  }
  const std::string direction = i < tokens.size() ? Lowered(tokens[i++].text) : "";
  if (direction != "from" && direction != "to") {
    error = "\\copy needs FROM or TO after the table";
    return std::nullopt;
  }
  request.from = direction == "from";
  if (request.from && !request.query.empty()) {
    error = "\\copy (QUERY) only writes: use TO";
    return std::nullopt;
  }
  if (i >= tokens.size()) {
    error = "\\copy needs a FILE, STDIN or STDOUT";
    return std::nullopt;
  }
  const Token& place = tokens[i++];
  // Quotes keep a file apart from the keywords: TO 'stdout' names a file called stdout.
  const std::string lowered = place.quoted ? "" : Lowered(place.text);
  if (lowered == "stdin" || lowered == "pstdin") {
    request.place = CopyRequest::Place::kStdin;
    request.processStdin = lowered == "pstdin";
  } else if (lowered == "stdout" || lowered == "pstdout") {
    request.place = CopyRequest::Place::kStdout;
  } else {
    request.path = place.text;
  }
  if ((request.place == CopyRequest::Place::kStdin && !request.from) ||
      (request.place == CopyRequest::Place::kStdout && request.from)) {
    error = "\\copy: FROM reads a FILE or STDIN, TO writes a FILE or STDOUT";
    return std::nullopt;
  }
  // CSV may follow DELIMITER or NULL, so its defaults are settled after all the options. The flags
  // are needed because the request cannot tell a given tab from the default one: DELIMITER ';' CSV
  // keeps the semicolon, CSV alone gets a comma.
  bool nullGiven = false, delimiterGiven = false;
  if (!TakeOptions(tokens, i, request, nullGiven, delimiterGiven, error)) return std::nullopt;
  if (request.csv && !nullGiven) request.nullText = "";
  if (request.csv && !delimiterGiven) request.delimiter = ',';
  return request;
}

// Clears the row first, so one CopyRow can serve a whole loop. At the end of input error is left
// as it was, so a caller that uses it to recognize a broken row must pass it empty.
bool CopyReader::Next(CopyRow& row, std::string& error) {
  row.clear();
  return request_.csv ? NextCsv(row, error) : NextText(row);
}

bool CopyReader::NextText(CopyRow& row) {
  std::string line;
  if (!std::getline(in_, line)) return false;
  ++line_;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string field;
  std::size_t start = 0;
  // Goes one step past the last character, so the end of the line closes a field as a delimiter
  // does; an empty line gives one field.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == request_.delimiter) {
      const std::string raw = line.substr(start, i - start);
      // Compared before escapes are undone: \N is a null by default, while \\N is three raw
      // characters and reads as the value \N.
      if (raw == request_.nullText) {
        row.push_back(std::nullopt);
      } else {
        row.push_back(field);
      }
      field.clear();
      start = i + 1;
      continue;
    }
    // A backslash at the end of the line is kept as it is. Otherwise the character after it is
    // consumed below, so an escaped delimiter does not split the field.
    if (line[i] != '\\' || i + 1 >= line.size()) {
      field += line[i];
      continue;
    }
    const char e = line[++i];
    switch (e) {
      case 'b':
        field += '\b';
        break;
      case 'f':
        field += '\f';
        break;
      case 'n':
        field += '\n';
        break;
      case 'r':
        field += '\r';
        break;
      case 't':
        field += '\t';
        break;
      case 'v':
        field += '\v';
        break;
      case 'x': {
        // At most two hex digits are taken: \x414 is 4 * 16 + 1 = 65, the letter A, followed by a
        // plain 4.
        int value = 0, digits = 0;
        while (digits < 2 && i + 1 < line.size() &&
               std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
          const char h = line[++i];
          value = value * 16 + (std::isdigit(static_cast<unsigned char>(h))
                                    ? h - '0'
                                    : (std::tolower(h) - 'a' + 10));
          ++digits;
        }
        if (digits == 0)
          field += 'x';
        else
          field += static_cast<char>(value);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          for (int k = 0; k < 2 && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '7';
               ++k) {
            value = value * 8 + (line[++i] - '0');
          }
          field += static_cast<char>(value);
        } else {
          field += e;
        }
    }
  }
  return true;
}

bool CopyReader::NextCsv(CopyRow& row, std::string& error) {
  std::string line;
  if (!std::getline(in_, line)) return false;
  ++line_;
  std::string field;
  // quotedField remembers that the field had quotes, which bars it from being a null; inQuotes
  // says whether the scan is inside them now.
  bool quotedField = false, inQuotes = false;
  for (std::size_t i = 0;; ++i) {
    if (i >= line.size()) {
      if (inQuotes) {
        // The field goes on on the next line.
        if (!std::getline(in_, line)) {
          error = "unterminated CSV quoted field";
          return false;
        }
        ++line_;
        field += '\n';
        // The loop's ++i still runs after the continue and wraps this to 0.
        i = static_cast<std::size_t>(-1);
        continue;
      }
      if (!field.empty() && field.back() == '\r' && !quotedField) field.pop_back();
      break;
    }
    const char c = line[i];
    if (inQuotes) {
      // Tested before the closing quote, so "a""b" reads as a"b.
      if (c == request_.quote && i + 1 < line.size() && line[i + 1] == request_.quote) {
        field += c;
        ++i;
      } else if (c == request_.quote) {
        inQuotes = false;
      } else {
        field += c;
      }
    } else if (c == request_.quote) {
      inQuotes = quotedField = true;
    } else if (c == request_.delimiter) {
      row.push_back(!quotedField && field == request_.nullText ? std::nullopt
                                                               : std::optional<std::string>(field));
      field.clear();
      quotedField = false;
    } else if (c == '\r' && i + 1 == line.size()) {
      continue;
    } else {
      field += c;
    }
  }
  // No delimiter follows the last field, so it is added here. With CSV's default null text an
  // empty line gives a single null.
  row.push_back(!quotedField && field == request_.nullText ? std::nullopt
                                                           : std::optional<std::string>(field));
  return true;
}

void AppendCopyRow(const std::vector<const std::string*>& fields, const CopyRequest& request,
                   std::string& out) {
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (f) out += request.delimiter;
    const std::string* value = fields[f];
    if (!value) {
      // Written bare in CSV too, since quotes would turn the null into a value.
      out += request.nullText;
      continue;
    }
    if (request.csv) {
      // Quoted when it holds the delimiter, a quote, a line break, or reads
      // as the null text.
      const bool quote = value->find_first_of(std::string{request.delimiter, request.quote, '\r',
                                                          '\n'}) != std::string::npos ||
                         *value == request.nullText;
      // An empty string equals CSV's default null text, so it goes out as two quotes and stays
      // distinct from a null.
      if (!quote) {
        out += *value;
        continue;
      }
      out += request.quote;
      for (char c : *value) {
        if (c == request.quote) out += c;
        out += c;
      }
      out += request.quote;
      continue;
    }
    for (char c : *value) {
      switch (c) {
        case '\\':
          // Doubled so that the value \N goes out as \\N and does not read back as a null.
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          // With | as the delimiter, a|b becomes a\|b, which the reader keeps as one field.
          if (c == request.delimiter) out += '\\';
          out += c;
      }
    }
  }
  out += '\n';
}

}  // namespace bwk::dbxsql
