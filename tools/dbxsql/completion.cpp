#include "tools/dbxsql/completion.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "tools/dbxsql/cursor_reader.h"
#include "tools/dbxsql/meta_commands.h"

namespace bwk::dbxsql {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// The values of column `name` of a metadata cursor, added to `names`.
void Collect(ISQLMetaData* meta,
             const std::function<SQLResult(ISQLMetaData*, ISQLCursor**)>& request, const char* name,
             std::vector<std::string>& names) {
  Held<ISQLCursor> cursor;
  ResultSet rows;
  std::string error;
  if (request(meta, cursor.Out()) != SQL_SUCCESS || !cursor ||
      !ReadResult(cursor.get(), rows, error)) {
    return;
  }
  for (std::size_t c = 0; c < rows.columns.size(); ++c) {
    std::string column = rows.columns[c].name;
    for (char& ch : column) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (column != name) continue;
    for (const auto& row : rows.rows) {
      if (!row[c].isNull) names.push_back(row[c].text);
    }
  }
}

}  // namespace

const std::vector<std::string>& SqlKeywords() {
  static const std::vector<std::string> keywords = {
      "ALTER",      "ANALYZE",  "AND",        "AS",        "ASC",      "BEGIN",   "BETWEEN",
      "BY",         "CASCADE",  "CASE",       "CAST",      "CHECK",    "COLUMN",  "COMMIT",
      "CONSTRAINT", "COPY",     "CREATE",     "CROSS",     "DATABASE", "DEFAULT", "DELETE",
      "DESC",       "DISTINCT", "DROP",       "ELSE",      "END",      "EXCEPT",  "EXISTS",
      "EXPLAIN",    "FALSE",    "FETCH",      "FOREIGN",   "FROM",     "FULL",    "FUNCTION",
      "GRANT",      "GROUP",    "HAVING",     "IN",        "INDEX",    "INNER",   "INSERT",
      "INTERSECT",  "INTO",     "IS",         "JOIN",      "KEY",      "LEFT",    "LIKE",
      "LIMIT",      "NOT",      "NULL",       "OFFSET",    "ON",       "OR",      "ORDER",
      "OUTER",      "PRIMARY",  "REFERENCES", "RETURNING", "REVOKE",   "RIGHT",   "ROLLBACK",
      "SCHEMA",     "SELECT",   "SEQUENCE",   "SET",       "SHOW",     "TABLE",   "THEN",
      "TRUNCATE",   "TRUE",     "UNION",      "UNIQUE",    "UPDATE",   "USING",   "VACUUM",
      "VALUES",     "VIEW",     "WHEN",       "WHERE",     "WITH"};
  return keywords;
}

std::vector<std::string> CompleteFrom(std::string_view word,
                                      const std::vector<std::string>& keywords,
                                      const std::vector<std::string>& names) {
  const bool lower = std::any_of(
      word.begin(), word.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
  std::vector<std::string> found;
  for (const std::string& keyword : keywords) {
    if (!StartsWithIgnoringCase(keyword, word)) continue;
    std::string shown = keyword;
    if (lower) {
      for (char& c : shown) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    found.push_back(shown);
  }
  for (const std::string& name : names) {
    if (name.compare(0, word.size(), word) == 0) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

void Completer::LoadNames() {
  loaded_ = true;
  Held<ISQLMetaData> meta;
  if (session_.connection()->getSQLMetaData(meta.Out()) != SQL_SUCCESS || !meta) return;
  Collect(
      meta.get(),
      [](ISQLMetaData* m, ISQLCursor** c) { return m->getTables(nullptr, tblTable | tblView, c); },
      "TABLE_NAME", names_);
  Collect(
      meta.get(),
      [](ISQLMetaData* m, ISQLCursor** c) { return m->getColumns(nullptr, nullptr, 0, c); },
      "COLUMN_NAME", names_);
  Collect(
      meta.get(),
      [](ISQLMetaData* m, ISQLCursor** c) { return m->getProcedures(nullptr, procFunction, c); },
      "PROC_NAME", names_);
}

std::vector<std::string> Completer::Candidates(std::string_view line, std::string_view word) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (word.starts_with('\\') && start == line.size() - word.size()) {
    return CompleteFrom(word, {}, MetaCommandNames());
  }
  if (!loaded_) LoadNames();
  return CompleteFrom(word, SqlKeywords(), names_);
}

}  // namespace bwk::dbxsql
