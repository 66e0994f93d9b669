#include "session/name_match.h"

namespace bwk {
namespace {

// `column` equals the part: exactly when quoted, else as given or
// lowercased on either side.
std::string LiteralMatch(std::string_view column, const NamePart& part,
                         const LiteralWriter& literal,
                         const std::function<std::string(std::string_view)>& lowerCase) {
  // Written one after the other: markers are numbered in the order of the
  // calls.
  std::string sql(column);
  if (part.Quoted) return sql + " = " + literal(part.Text);
  sql += " in (" + literal(part.Text);
  sql += ", " + literal(lowerCase(part.Text));
  sql += ", pg_catalog.lower(" + literal(part.Text) + "))";
  return sql;
}

// The literal match, or else the part read as a LIKE pattern the same ways.
std::string PatternMatch(std::string_view column, const NamePart& part,
                         const LiteralWriter& literal,
                         const std::function<std::string(std::string_view)>& lowerCase) {
  if (part.Quoted) return LiteralMatch(column, part, literal, lowerCase);
  const std::string like = " operator(pg_catalog.~~) ";
  const std::string col(column);
  std::string sql = "(";
  sql += LiteralMatch(column, part, literal, lowerCase);
  sql += " or " + col + like + literal(part.Text);
  sql += " or " + col + like + literal(lowerCase(part.Text));
  sql += " or " + col + like + "pg_catalog.lower(" + literal(part.Text) + "))";
  return sql;
}

// A part that reads as a LIKE pattern: unquoted, with a wildcard or the
// LIKE escape in it.
bool IsPattern(const NamePart& part) {
  return !part.Quoted && part.Text.find_first_of("%_\\") != std::string::npos;
}

// An unqualified name: the object the search path finds by that name if
// there is one, as a statement would; else, for a pattern, every object it
// matches in every schema, and for a plain name none. Written as "found, or
// else (when nothing is found) the pattern": an object found is itself the
// proof that something is, so a plain name needs no test of the search path
// beyond its own, and the planner reaches the object through the name's
// index even with the name as a parameter.
std::string UnqualifiedCondition(const NamePart& part, const CatalogueNames& names,
                                 std::string_view alias, const LiteralWriter& literal,
                                 const std::function<std::string(std::string_view)>& lowerCase) {
  const std::string column = std::string(alias) + "." + std::string(names.NameColumn);
  const std::string visible = std::string(names.Visible);
  std::string sql = "((";
  sql += LiteralMatch(column, part, literal, lowerCase);
  sql += " and " + visible + "(" + std::string(alias) + ".oid))";
  if (!IsPattern(part)) return sql + ")";
  sql += " or (not exists (select 1 from " + std::string(names.Table) + " v where ";
  sql += LiteralMatch("v." + std::string(names.NameColumn), part, literal, lowerCase);
  sql += " and " + visible + "(v.oid)) and ";
  sql += PatternMatch(column, part, literal, lowerCase);
  return sql + "))";
}

}  // namespace

std::vector<NamePart> SplitQualifiedName(std::string_view name) {
  std::vector<NamePart> parts(1);
  bool inQuotes = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '"') {
      if (inQuotes && i + 1 < name.size() && name[i + 1] == '"') {
        parts.back().Text += '"';
        ++i;
      } else {
        inQuotes = !inQuotes;
        parts.back().Quoted = true;
      }
    } else if (c == '.' && !inQuotes) {
      parts.emplace_back();
    } else {
      parts.back().Text += c;
    }
  }
  return parts;
}

std::string NameCondition(const char* name, const CatalogueNames& names, std::string_view alias,
                          std::string_view schemaColumn, const LiteralWriter& literal,
                          const std::function<std::string(std::string_view)>& lowerCase) {
  if (!name) return "true";
  const std::vector<NamePart> parts = SplitQualifiedName(name);
  const std::string column = std::string(alias) + "." + std::string(names.NameColumn);
  switch (parts.size()) {
    case 1:
      return UnqualifiedCondition(parts[0], names, alias, literal, lowerCase);
    case 2: {
      std::string sql = "(";
      sql += PatternMatch(schemaColumn, parts[0], literal, lowerCase);
      return sql + " and " + PatternMatch(column, parts[1], literal, lowerCase) + ")";
    }
    case 3: {
      // A catalogue (database) part names the connection's own database.
      std::string sql = "(";
      sql += PatternMatch("pg_catalog.current_database()", parts[0], literal, lowerCase);
      sql += " and " + PatternMatch(schemaColumn, parts[1], literal, lowerCase);
      return sql + " and " + PatternMatch(column, parts[2], literal, lowerCase) + ")";
    }
    default:
      return "false";
  }
}

}  // namespace bwk
