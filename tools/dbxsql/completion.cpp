/*
 * Works out what can complete the word being typed. Candidates asks PlaceOf what kind of thing
 * fits there, picks the matching lists and lets CompleteFrom filter them by the word. Names of
 * relations, columns and functions come from the driver's metadata through LoadNames, run when a
 * place first needs them and then kept in the Completer. Database names are queried afresh at each
 * request. A failed read shows no error: it only leaves fewer candidates.
 */
#include "tools/dbxsql/completion.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "hostkit/statement.h"
#include "tools/dbxsql/catalogue_view.h"
#include "tools/dbxsql/completion_place.h"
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

// The rows of a metadata cursor.
bool Read(ISQLMetaData* meta, const std::function<SQLResult(ISQLMetaData*, ISQLCursor**)>& request,
          ResultSet& rows) {
  // The request can succeed and still give no cursor, so both are tested before reading. The error
  // text is dropped; callers see false and skip that list.
  Held<ISQLCursor> cursor;
  std::string error;
  return request(meta, cursor.Out()) == SQL_SUCCESS && cursor &&
         ReadResult(cursor.get(), rows, error);
}

// The index of the column named `name` (in upper case) of a metadata
// result; past the last when there is none.
std::size_t ColumnIndex(const ResultSet& rows, const char* name) {
  // The names are compared in upper case, so the case in which the driver reports them does not
  // matter. Callers must check the result against the row's size before using it.
  for (std::size_t c = 0; c < rows.columns.size(); ++c) {
    std::string column = rows.columns[c].name;
    for (char& ch : column) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (column == name) return c;
  }
  return rows.columns.size();
}

// Whether a metadata row is of the server's own schemas (information_schema's
// views among them), which psql's completion leaves out too.
bool OfSystemSchema(const std::vector<Cell>& row, std::size_t schema) {
  // A row whose schema is absent or null counts as a user's, so it stays among the candidates.
  return schema < row.size() && !row[schema].isNull && IsSystemSchema(row[schema].text);
}

}  // namespace

const std::vector<std::string>& SqlKeywords() {
  // Kept in upper case, because CompleteFrom offers them as they stand unless the word has a
  // lower-case letter.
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
  // One lower-case letter is enough to offer keywords in lower case: "sel" and "Sel" both give
  // "select", while "SEL" gives "SELECT". An empty word gives upper case.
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
    // Unlike keywords, names must match in case too, and they are offered exactly as stored. A
    // name shorter than the word never matches.
    if (name.compare(0, word.size(), word) == 0) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  // Removes neighbours that are equal, so it needs the sort above. Repeats are expected: a column
  // id in ten tables is in names_ ten times.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

void Completer::LoadNames() {
  // Set before anything is read, so a failure is not followed by another attempt at the next
  // completion; the lists stay as far as they got.
  loaded_ = true;
  Held<ISQLMetaData> meta;
  if (session_.connection()->getSQLMetaData(meta.Out()) != SQL_SUCCESS || !meta) return;
  ResultSet tables;
  if (Read(
          meta.get(),
          [](ISQLMetaData* m, ISQLCursor** c) {
            return m->getTables(nullptr, tblTable | tblView, c);
          },
          tables)) {
    const std::size_t name = ColumnIndex(tables, "TABLE_NAME");
    const std::size_t schema = ColumnIndex(tables, "SCHEMA_NAME");
    for (const auto& row : tables.rows) {
      if (name >= row.size() || row[name].isNull || OfSystemSchema(row, schema)) continue;
      relations_.push_back(row[name].text);
    }
  }
  ResultSet columns;
  if (Read(
          meta.get(),
          [](ISQLMetaData* m, ISQLCursor** c) { return m->getColumns(nullptr, nullptr, 0, c); },
          columns)) {
    const std::size_t table = ColumnIndex(columns, "TABLE_NAME");
    const std::size_t name = ColumnIndex(columns, "COLUMN_NAME");
    const std::size_t schema = ColumnIndex(columns, "SCHEMA_NAME");
    for (const auto& row : columns.rows) {
      if (table >= row.size() || name >= row.size() || row[name].isNull) continue;
      if (OfSystemSchema(row, schema)) continue;
      // The key is the table's name without its schema, so tables of the same name in two schemas
      // pool their columns.
      columns_[row[table].text].push_back(row[name].text);
      names_.push_back(row[name].text);
    }
  }
  ResultSet functions;
  if (Read(
          meta.get(),
          [](ISQLMetaData* m, ISQLCursor** c) {
            return m->getProcedures(nullptr, procFunction, c);
          },
          functions)) {
    const std::size_t name = ColumnIndex(functions, "PROC_NAME");
    // No schema test here, unlike for tables and columns: a function of pg_catalog in the result
    // is offered too.
    for (const auto& row : functions.rows) {
      if (name < row.size() && !row[name].isNull) names_.push_back(row[name].text);
    }
  }
  // Relations are kept apart for places that take just a relation, and copied here for places
  // where any name may stand.
  names_.insert(names_.end(), relations_.begin(), relations_.end());
}

std::vector<std::string> Completer::Databases() {
  std::vector<std::string> names;
  hostkit::Executed executed;
  ResultSet rows;
  std::string error;
  // Databases that accept no connections, such as template0, are left out by datallowconn. If the
  // query or the reading fails, the list is empty.
  if (!hostkit::ExecuteImmediate(session_.connection(),
                                 "SELECT datname FROM pg_catalog.pg_database "
                                 "WHERE datallowconn ORDER BY 1",
                                 executed, error, 0) ||
      !executed.cursor || !ReadResult(executed.cursor.get(), rows, error)) {
    return names;
  }
  for (const auto& row : rows.rows) {
    if (!row.empty() && !row[0].isNull) names.push_back(row[0].text);
  }
  return names;
}

std::vector<std::string> Completer::Candidates(std::string_view line, std::string_view word,
                                               std::string_view rest) {
  const CompletionPlace place = PlaceOf(line, word, rest);
  if (place.kind == CompletionPlace::Kind::kMeta) {
    // Only the command's own name is completed; a word without the backslash gets no candidates
    // here.
    return word.starts_with('\\') ? CompleteFrom(word, {}, MetaCommandNames())
                                  : std::vector<std::string>{};
  }
  // Answered before LoadNames, so completing a database name does not cost a read of the whole
  // catalogue.
  if (place.kind == CompletionPlace::Kind::kDatabase) return CompleteFrom(word, {}, Databases());
  if (!loaded_) LoadNames();
  switch (place.kind) {
    case CompletionPlace::Kind::kRelation:
      return CompleteFrom(word, {}, relations_);
    case CompletionPlace::Kind::kColumn: {
      std::vector<std::string> columns;
      for (const std::string& table : place.tables) {
        const auto found = columns_.find(table);
        // A table that was not loaded, for instance one of a system schema, adds no columns.
        if (found == columns_.end()) continue;
        for (const std::string& column : found->second) {
          // The word still includes what was typed before the dot, so the candidate must too. With
          // the qualifier "o." the column id becomes "o.id", which the word "o.i" matches; the
          // bare "id" would not.
          columns.push_back(place.qualifier + column);
        }
      }
      // The columns; in a clause, the keywords when no column fits (WHERE
      // after a table's name), never after "NAME.".
      std::vector<std::string> found = CompleteFrom(word, {}, columns);
      if (found.empty() && place.qualifier.empty()) found = CompleteFrom(word, SqlKeywords(), {});
      return found;
    }
    default:
      // Any other place gets keywords together with columns, functions and relations, all filtered
      // by the word.
      return CompleteFrom(word, SqlKeywords(), names_);
  }
}

}  // namespace bwk::dbxsql
