/*
 * Splits a typed pattern into schema and name, matches text against such a pattern, and puts type
 * bit masks into words. ParsePattern lowercases the text but leaves its backslashes in place,
 * since LikeMatch reads them as escapes. LikeMatch compares case as it stands, so both sides must
 * already agree on it. No state is kept between calls.
 */
#include "tools/dbxsql/catalogue_view.h"

#include <cctype>
#include <initializer_list>
#include <utility>

#include "dbxpress.h"

namespace bwk::dbxsql {
namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// The names of the bits set in `mask`, joined by `separator`.
std::string BitNames(std::uint32_t mask,
                     std::initializer_list<std::pair<std::uint32_t, const char*>> names,
                     const char* separator) {
  std::string text;
  // Names come in the order of the list: a mask with tblTable and tblView gives "table/view". Bits
  // outside the list are passed over.
  for (const auto& [bit, name] : names) {
    if (mask & bit) text += (text.empty() ? "" : separator) + std::string(name);
  }
  return text;
}

}  // namespace

ObjectPattern ParsePattern(const char* text) {
  ObjectPattern pattern;
  if (!text) return pattern;
  const std::string lowered = Lowered(text);
  // The first dot that no backslash takes as it is.
  for (std::size_t i = 0; i < lowered.size(); ++i) {
    if (lowered[i] == '\\') {
      // Steps over the escaped character, so a\.b.c splits at its second dot: schema a\.b, name c.
      // A trailing backslash just ends the loop.
      ++i;
    } else if (lowered[i] == '.') {
      pattern.schema = lowered.substr(0, i);
      pattern.name = lowered.substr(i + 1);
      return pattern;
    }
  }
  pattern.name = lowered;
  return pattern;
}

bool LikeMatch(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  switch (pattern[0]) {
    case '%':
      // Tries each tail of the text, the empty one included, so % can take nothing or all that is
      // left.
      for (std::size_t skip = 0; skip <= text.size(); ++skip) {
        if (LikeMatch(pattern.substr(1), text.substr(skip))) return true;
      }
      return false;
    case '_':
      return !text.empty() && LikeMatch(pattern.substr(1), text.substr(1));
    case '\\':
      // With the escape dropped, the default case compares the next character literally, so \%
      // matches a percent sign. A lone backslash at the pattern's end stands for itself.
      if (pattern.size() > 1) pattern.remove_prefix(1);
      [[fallthrough]];
    default:
      return !text.empty() && text[0] == pattern[0] && LikeMatch(pattern.substr(1), text.substr(1));
  }
}

bool IsSystemSchema(std::string_view schema) {
  return schema == "pg_catalog" || schema == "information_schema" || schema.starts_with("pg_toast");
}

std::string TableKind(std::uint32_t tableType) {
  const std::string kind = BitNames(tableType, {{tblTable, "table"}, {tblView, "view"}}, "/");
  return (tableType & tblSystem ? "system " : "") + kind;
}

std::string ProcedureKind(std::uint32_t procType) {
  const std::string kind = BitNames(
      procType,
      {{procProcedure, "procedure"}, {procFunction, "function"}, {procPackage, "package"}}, "/");
  return (procType & procSystem ? "system " : "") + kind;
}

std::string IndexKind(std::uint32_t indexType) {
  // Tested before unique, so an index with both bits set reads as a primary key.
  if (indexType & idxPrimary) return "primary key";
  if (indexType & idxUnique) return "unique";
  return "index";
}

std::string ColumnFlags(std::uint32_t columnType) {
  return BitNames(columnType,
                  {{colRowId, "rowid"},
                   {colRowVersion, "version"},
                   {colAutoIncrement, "autoinc"},
                   {colDefault, "default"}},
                  ",");
}

}  // namespace bwk::dbxsql
