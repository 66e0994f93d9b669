#include "session/name_match.h"

namespace bwk {
namespace {

// `column` equals the part: exactly when quoted, else as given or
// lowercased on either side.
std::string LiteralMatch(std::string_view column, const NamePart& part,
                         const LiteralEscaper& escape,
                         const std::function<std::string(std::string_view)>& lowerCase) {
  const std::string given = "'" + escape(part.Text) + "'";
  if (part.Quoted) return std::string(column) + " = " + given;
  return std::string(column) + " in (" + given + ", '" + escape(lowerCase(part.Text)) +
         "', pg_catalog.lower(" + given + "))";
}

// The literal match, or else the part read as a LIKE pattern the same ways.
std::string PatternMatch(std::string_view column, const NamePart& part,
                         const LiteralEscaper& escape,
                         const std::function<std::string(std::string_view)>& lowerCase) {
  if (part.Quoted) return LiteralMatch(column, part, escape, lowerCase);
  const std::string given = "'" + escape(part.Text) + "'";
  const std::string like = " operator(pg_catalog.~~) ";
  const std::string col(column);
  return "(" + LiteralMatch(column, part, escape, lowerCase) + " or " + col + like + given +
         " or " + col + like + "'" + escape(lowerCase(part.Text)) + "' or " + col + like +
         "pg_catalog.lower(" + given + "))";
}

// A part that reads as a LIKE pattern: unquoted, with a wildcard or the
// LIKE escape in it.
bool IsPattern(const NamePart& part) {
  return !part.Quoted && part.Text.find_first_of("%_\\") != std::string::npos;
}

// An unqualified name: the object the search path finds by that name if
// there is one, as a statement would; else, for a pattern, every object it
// matches in every schema, and for a plain name none.
std::string UnqualifiedCondition(const NamePart& part, const CatalogueNames& names,
                                 std::string_view alias, const LiteralEscaper& escape,
                                 const std::function<std::string(std::string_view)>& lowerCase) {
  const std::string column = std::string(alias) + "." + std::string(names.NameColumn);
  const std::string visible = std::string(names.Visible);
  const std::string found =
      "exists (select 1 from " + std::string(names.Table) + " v where " +
      LiteralMatch("v." + std::string(names.NameColumn), part, escape, lowerCase) + " and " +
      visible + "(v.oid))";
  return "(case when " + found + " then " + LiteralMatch(column, part, escape, lowerCase) +
         " and " + visible + "(" + std::string(alias) + ".oid) else " +
         (IsPattern(part) ? PatternMatch(column, part, escape, lowerCase) : "false") + " end)";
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
                          std::string_view schemaColumn, const LiteralEscaper& escape,
                          const std::function<std::string(std::string_view)>& lowerCase) {
  if (!name) return "true";
  const std::vector<NamePart> parts = SplitQualifiedName(name);
  const std::string column = std::string(alias) + "." + std::string(names.NameColumn);
  switch (parts.size()) {
    case 1:
      return UnqualifiedCondition(parts[0], names, alias, escape, lowerCase);
    case 2:
      return "(" + PatternMatch(schemaColumn, parts[0], escape, lowerCase) + " and " +
             PatternMatch(column, parts[1], escape, lowerCase) + ")";
    case 3:
      // A catalogue (database) part names the connection's own database.
      return "(" + PatternMatch("pg_catalog.current_database()", parts[0], escape, lowerCase) +
             " and " + PatternMatch(schemaColumn, parts[1], escape, lowerCase) + " and " +
             PatternMatch(column, parts[2], escape, lowerCase) + ")";
    default:
      return "false";
  }
}

}  // namespace bwk
