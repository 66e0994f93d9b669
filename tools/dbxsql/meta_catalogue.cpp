// Catalogue listings through the metadata interface, and column
// descriptions of a query.
#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "tools/dbxsql/cursor_reader.h"
#include "tools/dbxsql/meta_commands.h"
#include "tools/dbxsql/type_names.h"

namespace bwk::dbxsql {
namespace {

// Object kinds of getObjectList, as the interface numbers them.
enum ObjectKind : std::int32_t {
  kDatabases = 0,
  kAllTypes = 1,
  kViews = 3,
  kUsers = 6,
  kRoles = 7,
  kUserTypes = 8,
};

using MaskNames = std::vector<std::pair<const char*, std::uint32_t>>;

const MaskNames kTableMask = {{"table", 1}, {"view", 2}, {"system", 4}};
const MaskNames kProcedureMask = {{"procedure", 1}, {"function", 2}, {"package", 4}, {"system", 8}};
const MaskNames kColumnMask = {{"rowid", 1}, {"version", 2}, {"autoinc", 4}, {"default", 8}};
const MaskNames kIndexMask = {{"nonunique", 1}, {"unique", 2}, {"primary", 4}};

// A mask given as a number or as names joined by commas.
std::optional<std::uint32_t> ParseMask(const std::string& text, const MaskNames& names) {
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    return static_cast<std::uint32_t>(std::stoul(text));
  }
  std::uint32_t mask = 0;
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

// The mask in word `index`, 0 (no filter) when absent.
bool MaskArg(Session& session, const MetaArgs& args, std::size_t index, const MaskNames& names,
             std::uint32_t& mask) {
  mask = 0;
  if (index >= args.words.size()) return true;
  const auto parsed = ParseMask(args.words[index], names);
  if (!parsed) {
    session.Fail("bad mask " + args.words[index] + ": a number or a list of " + MaskHelp(names));
    return false;
  }
  mask = *parsed;
  return true;
}

// Shows the cursor a metadata request returned, or its failure.
template <class Request>
MetaOutcome ShowCatalogue(Session& session, Request request) {
  Held<ISQLMetaData> meta;
  if (session.connection()->getSQLMetaData(meta.Out()) != SQL_SUCCESS) {
    session.Fail(ErrorText(session.connection()));
    return MetaOutcome::kFailed;
  }
  Held<ISQLCursor> cursor;
  if (request(meta.get(), cursor.Out()) != SQL_SUCCESS) {
    session.Fail(ErrorText(meta.get()));
    return MetaOutcome::kFailed;
  }
  if (!cursor) {
    session.Note("(no result)");
    return MetaOutcome::kDone;
  }
  ResultSet result;
  std::string error;
  if (!ReadResult(cursor.get(), result, error)) {
    session.Fail(error);
    return MetaOutcome::kFailed;
  }
  session.Show(std::move(result));
  return MetaOutcome::kDone;
}

MetaOutcome ObjectList(Session& session, std::int32_t kind) {
  return ShowCatalogue(session, [&](ISQLMetaData* meta, ISQLCursor** cursor) {
    return meta->getObjectList(kind, cursor);
  });
}

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

ResultSet DescriptionTable(const std::vector<Column>& described) {
  ResultSet table;
  const std::pair<const char*, std::uint16_t> headers[] = {
      {"column", fldZSTRING},   {"type", fldZSTRING},         {"subtype", fldZSTRING},
      {"length", fldINT32},     {"precision", fldINT16},      {"scale", fldINT16},
      {"nullable", fldZSTRING}, {"autoincrement", fldZSTRING}};
  for (const auto& [name, type] : headers) {
    Column c;
    c.name = name;
    c.type = type;
    table.columns.push_back(c);
  }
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
  return ShowCatalogue(session, [&](ISQLMetaData* meta, ISQLCursor** cursor) {
    return meta->getTables(Word(args, 0), mask, cursor);
  });
}

MetaOutcome ListColumns(Session& session, const MetaArgs& args) {
  if (args.words.empty()) return ListTables(session, args);
  std::uint32_t mask;
  if (!MaskArg(session, args, 2, kColumnMask, mask)) return MetaOutcome::kFailed;
  return ShowCatalogue(session, [&](ISQLMetaData* meta, ISQLCursor** cursor) {
    return meta->getColumns(Word(args, 0), Word(args, 1), mask, cursor);
  });
}

MetaOutcome ListIndices(Session& session, const MetaArgs& args) {
  std::uint32_t mask;
  if (!MaskArg(session, args, 1, kIndexMask, mask)) return MetaOutcome::kFailed;
  return ShowCatalogue(session, [&](ISQLMetaData* meta, ISQLCursor** cursor) {
    return meta->getIndices(Word(args, 0), mask, cursor);
  });
}

MetaOutcome ListProcedures(Session& session, const MetaArgs& args) {
  std::uint32_t mask;
  if (!MaskArg(session, args, 1, kProcedureMask, mask)) return MetaOutcome::kFailed;
  return ShowCatalogue(session, [&](ISQLMetaData* meta, ISQLCursor** cursor) {
    return meta->getProcedures(Word(args, 0), mask, cursor);
  });
}

MetaOutcome ListViews(Session& session, const MetaArgs&) {
  return ObjectList(session, kViews);
}

MetaOutcome ListDatabases(Session& session, const MetaArgs&) {
  return ObjectList(session, kDatabases);
}

MetaOutcome ListUsers(Session& session, const MetaArgs&) {
  return ObjectList(session, kUsers);
}

MetaOutcome ListRoles(Session& session, const MetaArgs&) {
  return ObjectList(session, kRoles);
}

MetaOutcome ListTypes(Session& session, const MetaArgs& args) {
  if (!args.words.empty() && args.words[0] != "all") {
    session.Fail("\\dT takes nothing or all");
    return MetaOutcome::kFailed;
  }
  return ObjectList(session, args.words.empty() ? kUserTypes : kAllTypes);
}

MetaOutcome DescribeQuery(Session& session, const MetaArgs& args) {
  std::string sql = args.rest;
  while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ')) sql.pop_back();
  if (sql.empty()) {
    session.Fail("\\desc needs a query");
    return MetaOutcome::kFailed;
  }
  Held<ISQLCommand> command;
  Held<ISQLCursor> cursor;
  if (session.connection()->getSQLCommand(command.Out()) != SQL_SUCCESS) {
    session.Fail(ErrorText(session.connection()));
    return MetaOutcome::kFailed;
  }
  if (command->executeImmediate(sql.c_str(), cursor.Out()) != SQL_SUCCESS) {
    session.Fail(ErrorText(command.get()));
    return MetaOutcome::kFailed;
  }
  if (!cursor) {
    session.Fail("the statement returned no rows to describe");
    return MetaOutcome::kFailed;
  }
  std::vector<Column> described;
  std::string error;
  if (!DescribeColumns(cursor.get(), described, error)) {
    session.Fail(error);
    return MetaOutcome::kFailed;
  }
  session.Show(DescriptionTable(described));
  return MetaOutcome::kDone;
}

}  // namespace bwk::dbxsql
