// Catalogue listings through the metadata interface, and column
// descriptions of a query.
//
// The listings of tables, views, columns, indices, functions and types show
// the schema, the name and the kind or flags by name, sorted; without S they
// leave out the server's own objects (those in its own schemas, or marked
// system by the driver) unless the pattern names a schema.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "hostkit/statement.h"
#include "tools/dbxsql/catalogue_view.h"
#include "tools/dbxsql/cursor_reader.h"
#include "tools/dbxsql/meta_commands.h"
#include "tools/dbxsql/type_names.h"

namespace bwk::dbxsql {
namespace {

using MaskNames = std::vector<std::pair<const char*, std::uint32_t>>;

const MaskNames kTableMask = {{"table", tblTable}, {"view", tblView}, {"system", tblSystem}};
const MaskNames kProcedureMask = {{"procedure", procProcedure},
                                  {"function", procFunction},
                                  {"package", procPackage},
                                  {"system", procSystem}};
const MaskNames kColumnMask = {{"rowid", colRowId},
                               {"version", colRowVersion},
                               {"autoinc", colAutoIncrement},
                               {"default", colDefault}};
const MaskNames kIndexMask = {
    {"nonunique", idxNonUnique}, {"unique", idxUnique}, {"primary", idxPrimary}};

// A mask given as a number or as names joined by commas.
std::optional<std::uint32_t> ParseMask(const std::string& text, const MaskNames& names) {
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    // A number beyond 32 bits is no mask: refused, not cut to its low bits.
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
  }
  std::uint32_t mask = maskAny;
  std::istringstream parts(text);
  for (std::string part; std::getline(parts, part, ',');) {
    bool known = false;
    for (const auto& [name, bit] : names) {
      if (part == name) {
        mask |= bit;
        known = true;
      }
    }
    if (!known) return std::nullopt;
  }
  return mask;
}

std::string MaskHelp(const MaskNames& names) {
  std::string text;
  for (const auto& [name, bit] : names) text += (text.empty() ? "" : ",") + std::string(name);
  return text;
}

// The word at `index`, or null when it was not given: the driver takes a
// null pattern as every name.
const char* Word(const MetaArgs& args, std::size_t index) {
  return index < args.words.size() ? args.words[index].c_str() : nullptr;
}

// The mask in word `index`, maskAny when absent.
bool MaskArg(Session& session, const MetaArgs& args, std::size_t index, const MaskNames& names,
             std::uint32_t& mask) {
  mask = maskAny;
  if (index >= args.words.size()) return true;
  const auto parsed = ParseMask(args.words[index], names);
  if (!parsed) {
    session.Fail("bad mask " + args.words[index] + ": a number or a list of " + MaskHelp(names));
    return false;
  }
  mask = *parsed;
  return true;
}

// Reads the cursor a metadata request returned; false after saying why.
// No cursor reads as no rows.
template <class Request>
bool Fetch(Session& session, Request request, ResultSet& rows) {
  Held<ISQLMetaData> meta;
  if (session.connection()->getSQLMetaData(meta.Out()) != SQL_SUCCESS) {
    session.Fail(ErrorText(session.connection()));
    return false;
  }
  Held<ISQLCursor> cursor;
  if (request(meta.get(), cursor.Out()) != SQL_SUCCESS) {
    session.Fail(ErrorText(meta.get()));
    return false;
  }
  std::string error;
  if (cursor && !ReadResult(cursor.get(), rows, error)) {
    session.Fail(error);
    return false;
  }
  return true;
}

// The rows of a metadata result by column name, whatever the case.
class Fields {
 public:
  explicit Fields(const ResultSet& rows) : rows_(rows) {}
  const std::string& Text(std::size_t row, std::string_view name) const {
    static const std::string kNone;
    for (std::size_t c = 0; c < rows_.columns.size(); ++c) {
      if (Same(rows_.columns[c].name, name)) return rows_.rows[row][c].text;
    }
    return kNone;
  }
  std::uint32_t Number(std::size_t row, std::string_view name) const {
    const std::string& text = Text(row, name);
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  }
  std::size_t size() const { return rows_.rows.size(); }

 private:
  static bool Same(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) ==
             std::tolower(static_cast<unsigned char>(y));
    });
  }
  const ResultSet& rows_;
};

// Whether a row of `schema` is one the person asked for.
bool Wanted(const ObjectPattern& pattern, bool system, const std::string& schema,
            bool markedSystem) {
  if (pattern.schema) return LikeMatch(*pattern.schema, schema);
  return system || !(markedSystem || IsSystemSchema(schema));
}

// A table of dbxsql's own with these columns, its rows sorted by the first
// column, then the second, and so on (numbers as numbers).
ResultSet Listing(std::initializer_list<Column> columns, std::vector<std::vector<Cell>> rows) {
  ResultSet table{columns, std::move(rows)};
  const auto before = [&](const std::vector<Cell>& a, const std::vector<Cell>& b) {
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (a[c].text == b[c].text) continue;
      if (!IsNumericType(table.columns[c].type)) return a[c].text < b[c].text;
      return std::strtoll(a[c].text.c_str(), nullptr, 10) <
             std::strtoll(b[c].text.c_str(), nullptr, 10);
    }
    return false;
  };
  std::sort(table.rows.begin(), table.rows.end(), before);
  return table;
}

// Where a request marks the server's own objects: a type column and its bit.
struct SystemMark {
  const char* column = nullptr;  // none: the request marks nothing
  std::uint32_t bit = 0;
};

// A listing of a pattern request: runs `request` (metadata, name pattern,
// cursor) with the pattern in word 0, keeps the rows the
// person asked for, makes each shown row with `makeRow` (fields, row) and
// shows them under `columns`.
template <class Request, class MakeRow>
MetaOutcome ShowListing(Session& session, const MetaArgs& args, bool system, SystemMark mark,
                        Request request, std::initializer_list<Column> columns, MakeRow makeRow) {
  const ObjectPattern pattern = ParsePattern(Word(args, 0));
  // The driver reads a qualified name itself (an unqualified one is what the
  // search path finds); a pattern with no name part asks for every name.
  const char* name = pattern.name ? Word(args, 0) : nullptr;
  ResultSet raw;
  const auto call = [&](ISQLMetaData* meta, ISQLCursor** cursor) {
    return request(meta, name, cursor);
  };
  if (!Fetch(session, call, raw)) return MetaOutcome::kFailed;
  const Fields fields(raw);
  std::vector<std::vector<Cell>> rows;
  for (std::size_t r = 0; r < fields.size(); ++r) {
    const bool markedSystem = mark.column && (fields.Number(r, mark.column) & mark.bit);
    // A pattern that names a schema went to the driver whole, and the driver
    // matched the schema as it is written (quoted, mixed case): its rows stand.
    if (!pattern.schema && !Wanted(pattern, system, fields.Text(r, "SCHEMA_NAME"), markedSystem)) {
      continue;
    }
    rows.push_back(makeRow(fields, r));
  }
  session.Show(Listing(columns, std::move(rows)));
  return MetaOutcome::kDone;
}

MetaOutcome ShowTables(Session& session, const MetaArgs& args, std::uint32_t mask) {
  return ShowListing(
      session, args, args.system || (mask & tblSystem), {"TABLE_TYPE", tblSystem},
      [&](ISQLMetaData* meta, const char* name, ISQLCursor** cursor) {
        return meta->getTables(name, mask, cursor);
      },
      {NamedColumn("schema"), NamedColumn("name"), NamedColumn("type")},
      [](const Fields& fields, std::size_t r) {
        return std::vector<Cell>{TextCell(fields.Text(r, "SCHEMA_NAME")),
                                 TextCell(fields.Text(r, "TABLE_NAME")),
                                 TextCell(TableKind(fields.Number(r, "TABLE_TYPE")))};
      });
}

// The names of the tables and views of `schema`, the server's own among them.
bool RelationNames(Session& session, std::set<std::pair<std::string, std::string>>& names) {
  ResultSet raw;
  if (!Fetch(
          session,
          [](ISQLMetaData* meta, ISQLCursor** cursor) {
            return meta->getTables(nullptr, maskAny, cursor);
          },
          raw)) {
    return false;
  }
  const Fields fields(raw);
  for (std::size_t r = 0; r < fields.size(); ++r) {
    names.emplace(fields.Text(r, "SCHEMA_NAME"), fields.Text(r, "TABLE_NAME"));
  }
  return true;
}

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

ResultSet DescriptionTable(const std::vector<Column>& described) {
  ResultSet table;
  table.columns = {NamedColumn("column"),
                   NamedColumn("type"),
                   NamedColumn("subtype"),
                   NamedColumn("length", fldINT32),
                   NamedColumn("precision", fldINT16),
                   NamedColumn("scale", fldINT16),
                   NamedColumn("nullable"),
                   NamedColumn("autoincrement")};
  for (const Column& c : described) {
    table.rows.push_back({TextCell(c.name), TextCell(LogicalTypeName(c.type)),
                          TextCell(SubTypeName(c.subtype)), TextCell(std::to_string(c.length)),
                          TextCell(std::to_string(c.precision)), TextCell(std::to_string(c.scale)),
                          TextCell(YesNo(c.nullable)), TextCell(YesNo(c.autoIncrement))});
  }
  return table;
}

}  // namespace

MetaOutcome ListTables(Session& session, const MetaArgs& args) {
  std::uint32_t mask;
  if (!MaskArg(session, args, 1, kTableMask, mask)) return MetaOutcome::kFailed;
  return ShowTables(session, args, mask);
}

MetaOutcome ListViews(Session& session, const MetaArgs& args) {
  return ShowTables(session, args, tblView);
}

MetaOutcome ListColumns(Session& session, const MetaArgs& args) {
  if (args.words.empty()) return ListTables(session, args);
  // \d NAME alone describes as psql does; with a column pattern it lists
  // the driver's getColumns rows.
  if (args.words.size() == 1) return DescribeRelation(session, args.words[0]);
  std::uint32_t mask;
  if (!MaskArg(session, args, 2, kColumnMask, mask)) return MetaOutcome::kFailed;
  return ShowListing(
      session, args, args.system, {},
      [&](ISQLMetaData* meta, const char* table, ISQLCursor** cursor) {
        return meta->getColumns(table, Word(args, 1), mask, cursor);
      },
      {NamedColumn("schema"), NamedColumn("table"), NamedColumn("#", fldINT16),
       NamedColumn("column"), NamedColumn("type"), NamedColumn("precision", fldINT16),
       NamedColumn("scale", fldINT16), NamedColumn("length", fldINT32), NamedColumn("nullable"),
       NamedColumn("flags")},
      [](const Fields& fields, std::size_t r) {
        return std::vector<Cell>{TextCell(fields.Text(r, "SCHEMA_NAME")),
                                 TextCell(fields.Text(r, "TABLE_NAME")),
                                 TextCell(fields.Text(r, "COLUMN_POSITION")),
                                 TextCell(fields.Text(r, "COLUMN_NAME")),
                                 TextCell(fields.Text(r, "COLUMN_TYPENAME")),
                                 TextCell(fields.Text(r, "COLUMN_PRECISION")),
                                 TextCell(fields.Text(r, "COLUMN_SCALE")),
                                 TextCell(fields.Text(r, "COLUMN_LENGTH")),
                                 TextCell(YesNo(fields.Number(r, "COLUMN_NULLABLE") != 0)),
                                 TextCell(ColumnFlags(fields.Number(r, "COLUMN_TYPE")))};
      });
}

MetaOutcome ListIndices(Session& session, const MetaArgs& args) {
  std::uint32_t mask;
  if (!MaskArg(session, args, 1, kIndexMask, mask)) return MetaOutcome::kFailed;
  return ShowListing(
      session, args, args.system, {},
      [&](ISQLMetaData* meta, const char* table, ISQLCursor** cursor) {
        return meta->getIndices(table, mask, cursor);
      },
      {NamedColumn("schema"), NamedColumn("table"), NamedColumn("index"), NamedColumn("type"),
       NamedColumn("#", fldINT16), NamedColumn("column")},
      [](const Fields& fields, std::size_t r) {
        return std::vector<Cell>{TextCell(fields.Text(r, "SCHEMA_NAME")),
                                 TextCell(fields.Text(r, "TABLE_NAME")),
                                 TextCell(fields.Text(r, "INDEX_NAME")),
                                 TextCell(IndexKind(fields.Number(r, "INDEX_TYPE"))),
                                 TextCell(fields.Text(r, "COLUMN_POSITION")),
                                 TextCell(fields.Text(r, "COLUMN_NAME"))};
      });
}

MetaOutcome ListProcedures(Session& session, const MetaArgs& args) {
  std::uint32_t mask;
  if (!MaskArg(session, args, 1, kProcedureMask, mask)) return MetaOutcome::kFailed;
  return ShowListing(
      session, args, args.system || (mask & procSystem), {"PROC_TYPE", procSystem},
      [&](ISQLMetaData* meta, const char* name, ISQLCursor** cursor) {
        return meta->getProcedures(name, mask, cursor);
      },
      {NamedColumn("schema"), NamedColumn("name"), NamedColumn("arguments", fldINT16),
       NamedColumn("type")},
      [](const Fields& fields, std::size_t r) {
        return std::vector<Cell>{TextCell(fields.Text(r, "SCHEMA_NAME")),
                                 TextCell(fields.Text(r, "PROC_NAME")),
                                 TextCell(fields.Text(r, "IN_PARAMS")),
                                 TextCell(ProcedureKind(fields.Number(r, "PROC_TYPE")))};
      });
}

MetaOutcome ListTypes(Session& session, const MetaArgs& args) {
  const ObjectPattern pattern = ParsePattern(Word(args, 0));
  const std::int32_t kind = args.system ? objDataTypes : objUserTypes;
  ResultSet raw;
  std::set<std::pair<std::string, std::string>> relations;
  if (!Fetch(
          session,
          [&](ISQLMetaData* meta, ISQLCursor** cursor) {
            return meta->getObjectList(kind, cursor);
          },
          raw) ||
      !RelationNames(session, relations)) {
    return MetaOutcome::kFailed;
  }
  const Fields fields(raw);
  std::set<std::pair<std::string, std::string>> types;
  for (std::size_t r = 0; r < fields.size(); ++r) {
    types.emplace(fields.Text(r, "SCHEMA_NAME"), fields.Text(r, "OBJECT_NAME"));
  }
  std::vector<std::vector<Cell>> rows;
  for (const auto& [schema, name] : types) {
    // A table's or view's row type, and the array type of another type
    // ("_name"), come with those; they are not types of their own.
    const bool rowType = relations.count({schema, name}) > 0;
    const bool arrayType = name.starts_with('_') && types.count({schema, name.substr(1)}) > 0;
    if (rowType || arrayType || !Wanted(pattern, args.system, schema, false)) continue;
    if (pattern.name && !LikeMatch(*pattern.name, name)) continue;
    rows.push_back({TextCell(schema), TextCell(name)});
  }
  session.Show(Listing({NamedColumn("schema"), NamedColumn("name")}, std::move(rows)));
  return MetaOutcome::kDone;
}

MetaOutcome DescribeQuery(Session& session, const MetaArgs& args) {
  std::string sql = args.rest;
  while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ')) sql.pop_back();
  if (sql.empty()) {
    session.Fail("\\desc needs a query");
    return MetaOutcome::kFailed;
  }
  hostkit::Executed executed;
  std::string error;
  if (!hostkit::ExecuteImmediate(session.connection(), sql, executed, error)) {
    session.Fail(error);
    return MetaOutcome::kFailed;
  }
  if (!executed.cursor) {
    session.Fail("the statement returned no rows to describe");
    return MetaOutcome::kFailed;
  }
  std::vector<Column> described;
  if (!hostkit::DescribeColumns(executed.cursor.get(), described, error)) {
    session.Fail(error);
    return MetaOutcome::kFailed;
  }
  session.Show(DescriptionTable(described));
  return MetaOutcome::kDone;
}

}  // namespace bwk::dbxsql
