#include "tools/dbxsql/completion_place.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace bwk::dbxsql {
namespace {

// A word of SQL: a name or keyword (a quoted name keeps its quotes), or one
// character of punctuation. String literals are left out.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  const auto isWordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           (static_cast<unsigned char>(c) & 0x80);
  };
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == '"') {
      const std::size_t end = text.find('"', i + 1);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
      tokens.emplace_back(text.substr(i, stop - i));
      i = stop;
    } else if (isWordChar(c) || c == '\\') {
      std::size_t j = i + 1;
      while (j < text.size() && (isWordChar(text[j]) || (c == '\\' && text[j] == '+'))) ++j;
      tokens.emplace_back(text.substr(i, j - i));
      i = j;
    } else {
      tokens.emplace_back(1, c);
      ++i;
    }
  }
  return tokens;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A name as the server has it: quotes taken off, else folded to lower case.
std::string ServerName(const std::string& token) {
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
    return token.substr(1, token.size() - 2);
  }
  std::string name = token;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

bool IsName(const std::string& token) {
  return !token.empty() && (token[0] == '"' || std::isalpha(static_cast<unsigned char>(token[0])) ||
                            token[0] == '_' || (static_cast<unsigned char>(token[0]) & 0x80));
}

bool IsOneOf(const std::string& upper, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), upper) != words.end();
}

// The keywords after which a table or view is named.
bool NamesRelation(const std::string& upper) {
  return IsOneOf(upper, {"FROM", "JOIN", "INTO", "UPDATE", "TABLE", "TRUNCATE"});
}

// The keywords that start a clause; what follows an alias ends at one.
bool IsClauseWord(const std::string& upper) {
  return NamesRelation(upper) ||
         IsOneOf(upper, {"SELECT", "WHERE", "GROUP",   "ORDER", "BY",     "HAVING",    "LIMIT",
                         "OFFSET", "ON",    "USING",   "SET",   "VALUES", "RETURNING", "AND",
                         "OR",     "NOT",   "AS",      "LEFT",  "RIGHT",  "FULL",      "INNER",
                         "OUTER",  "CROSS", "NATURAL", "UNION", "EXCEPT", "INTERSECT", "WINDOW",
                         "FETCH",  "FOR",   "WITH",    "IN",    "IS"});
}

// The tables a statement names, and their aliases ("customers c",
// "customers AS c"), each to its table.
std::map<std::string, std::string> NamedTables(const std::vector<std::string>& tokens) {
  std::map<std::string, std::string> named;
  bool inFrom = false;  // in a FROM list, where "," names another table
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string upper = Upper(tokens[i]);
    if (IsClauseWord(upper) && !NamesRelation(upper) && upper != "AS") inFrom = false;
    const bool names = NamesRelation(upper) || (inFrom && tokens[i] == ",");
    if (upper == "FROM") inFrom = true;
    if (!names || i + 1 >= tokens.size() || !IsName(tokens[i + 1])) continue;
    if (IsClauseWord(Upper(tokens[i + 1]))) continue;
    std::size_t t = i + 1;
    // schema.table: the table's own name counts.
    while (t + 2 < tokens.size() && tokens[t + 1] == "." && IsName(tokens[t + 2])) t += 2;
    const std::string table = ServerName(tokens[t]);
    named[table] = table;
    std::size_t a = t + 1;
    if (a < tokens.size() && Upper(tokens[a]) == "AS") ++a;
    if (a < tokens.size() && IsName(tokens[a]) && !IsClauseWord(Upper(tokens[a]))) {
      named[ServerName(tokens[a])] = table;
    }
  }
  return named;
}

// \d and the listings of relations (\dt, \dv, \di, \ds, \dm), with S or +.
bool DescribesRelations(std::string name) {
  while (!name.empty() && (name.back() == 'S' || name.back() == '+')) name.pop_back();
  return IsOneOf(name, {"\\d", "\\dt", "\\dv", "\\di", "\\ds", "\\dm"});
}

}  // namespace

CompletionPlace PlaceOf(std::string_view typed, std::string_view word, std::string_view rest) {
  CompletionPlace place;
  const std::string_view before =
      typed.substr(0, typed.size() - std::min(word.size(), typed.size()));
  const std::vector<std::string> tokens = Tokens(before);
  const std::size_t start = typed.find_first_not_of(" \t");
  if (start != std::string_view::npos && typed[start] == '\\') {
    if (tokens.empty()) {
      place.kind = CompletionPlace::Kind::kMeta;
    } else if (tokens.size() == 1 && DescribesRelations(tokens[0])) {
      place.kind = CompletionPlace::Kind::kRelation;
    } else if (tokens.size() == 1 && (tokens[0] == "\\c" || tokens[0] == "\\connect")) {
      place.kind = CompletionPlace::Kind::kDatabase;
    }
    return place;
  }
  std::vector<std::string> all = tokens;
  const std::vector<std::string> after = Tokens(rest);
  all.insert(all.end(), after.begin(), after.end());
  const std::map<std::string, std::string> named = NamedTables(all);
  const std::size_t dot = word.rfind('.');
  if (dot != std::string_view::npos) {
    // NAME.column: the columns of the table NAME, or of the table it stands for.
    const std::string qualifier(word.substr(0, dot));
    const std::string name = ServerName(qualifier);
    const auto found = named.find(name);
    place.kind = CompletionPlace::Kind::kColumn;
    place.tables = {found == named.end() ? name : found->second};
    place.qualifier = qualifier + ".";
    return place;
  }
  const std::string previous = tokens.empty() ? "" : Upper(tokens.back());
  bool inFrom = false;
  for (const std::string& token : tokens) {
    const std::string upper = Upper(token);
    if (upper == "FROM") inFrom = true;
    if (IsClauseWord(upper) && upper != "FROM") inFrom = false;
  }
  if (NamesRelation(previous) || (inFrom && previous == ",")) {
    place.kind = CompletionPlace::Kind::kRelation;
    return place;
  }
  if (!named.empty()) {
    place.kind = CompletionPlace::Kind::kColumn;
    for (const auto& [alias, table] : named) {
      if (std::find(place.tables.begin(), place.tables.end(), table) == place.tables.end()) {
        place.tables.push_back(table);
      }
    }
  }
  return place;
}

}  // namespace bwk::dbxsql
