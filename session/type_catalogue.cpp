#include "session/type_catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "common/messages.h"
#include "convert/integer_text.h"
#include "dbxpress.h"
#include "session/run_query.h"

namespace bwk {
namespace {

struct MappingRow {
  std::initializer_list<std::string_view> names;
  LogicalTypeOf type;
};

// Tried in order; the first row naming the type wins. "text" (row 4) depends
// on the text-as-memo setting and is handled apart. Types whose values no
// logical type holds faithfully are not listed, so they are strings carrying
// the server's text: bit strings (bit, varbit: a boolean or bytes would
// misread them), intervals (interval, reltime, tinterval: not a point in
// time) and timetz (an offset that needs a date to be applied).
const MappingRow kMappingTable[] = {
    {{"bool", "boolean"}, {fldBOOL, 0}},
    {{"varchar", "name", "unknown"}, {fldZSTRING, 0}},
    {{"char", "bpchar"}, {fldZSTRING, fldstFIXED}},
    {{"int8"}, {fldINT64, 0}},
    {{"int2"}, {fldINT16, 0}},
    {{"int4", "oid"}, {fldINT32, 0}},
    {{"float4", "float8", "decimal"}, {fldFLOAT, 0}},
    {{"numeric"}, {fldBCD, 0}},
    {{"timestamp", "timestamptz", "abstime"}, {fldDATETIME, 0}},
    {{"time"}, {fldTIME, 0}},
    {{"date"}, {fldDATE, 0}},
    {{"lo"}, {fldBLOB, fldstLARGEOBJECT}},
    {{"bytea"}, {fldVARBYTES, 0}},
    {{"money"}, {fldFLOAT, fldstMONEY}},
};

}  // namespace

std::optional<LogicalTypeOf> MapTypeName(std::string_view name, bool textAsMemo) {
  if (name == "text") {
    return textAsMemo ? LogicalTypeOf{fldBLOB, fldstMEMO} : LogicalTypeOf{fldZSTRING, 0};
  }
  for (const auto& row : kMappingTable) {
    for (auto n : row.names) {
      if (n == name) return row.type;
    }
  }
  return std::nullopt;
}

std::string SubTypeSql(std::string_view typeName) {
  std::string sql = "(case";
  for (const auto& row : kMappingTable) {
    if (row.type.SubType == 0) continue;
    std::string names;
    for (auto n : row.names) {
      for (const char* prefix : {"", "_"}) {
        names += names.empty() ? "'" : ", '";
        names += prefix;
        names += n;
        names += '\'';
      }
    }
    sql += " when " + std::string(typeName) + " in (" + names + ") then " +
           std::to_string(row.type.SubType);
  }
  return sql + " else 0 end)::smallint";
}

Status AppendTypeMapping(TBWKTypeMappings& mappings, const char* oidText, std::string_view name,
                         bool textAsMemo, bool keepUnlistedTypes) {
  // An array is never read as its element type: it is a string carrying the
  // server's text ("{1,2,NULL}"), like a type the table does not list.
  bool isArray = !name.empty() && name[0] == '_';
  auto type = isArray ? std::nullopt : MapTypeName(name, textAsMemo);
  if (!type && !keepUnlistedTypes) return {};
  Result<std::uint32_t> oid = TextToOid(oidText ? oidText : "");
  if (!oid.Ok()) return std::move(oid).Failure();
  TBWKTypeMapping m;
  m.Oid = *oid;
  m.TypeName = std::string(name);
  m.LogicalType = type ? type->LogicalType : fldZSTRING;
  m.SubType = type ? type->SubType : 0;
  m.IsArray = isArray;
  m.Listed = type.has_value();
  mappings.push_back(std::move(m));
  return {};
}

Status LoadTypeMappings(PGconn* conn, TBWKTypeMappings& mappings, bool textAsMemo,
                        bool keepUnlistedTypes) {
  ResultPtr result(
      conn ? Libpq.PQexec(conn,
                          "select t.oid, t.typname, case when t.typtype = 'e' then (select "
                          "pg_catalog.max(pg_catalog.char_length(e.enumlabel)) from "
                          "pg_catalog.pg_enum e where e.enumtypid = t.oid) end from "
                          "pg_catalog.pg_type t order by t.oid;")
           : nullptr);
  if (!result || Libpq.PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    const char* reason = result ? Libpq.PQresultErrorMessage(result.get())
                         : conn ? Libpq.PQerrorMessage(conn)
                                : "";
    // The reason as the client library gives it, line break and all.
    return Status::Error(FormatMessage(kMsgTypesInfo, reason ? reason : ""));
  }
  int n = Libpq.PQntuples(result.get());
  TBWKTypeMappings fresh;
  fresh.reserve(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) {
    const std::size_t before = fresh.size();
    Status appended =
        AppendTypeMapping(fresh, Libpq.PQgetvalue(result.get(), r, 0),
                          Libpq.PQgetvalue(result.get(), r, 1), textAsMemo, keepUnlistedTypes);
    if (!appended.Ok()) return appended;
    if (fresh.size() > before && !Libpq.PQgetisnull(result.get(), r, 2)) {
      fresh.back().EnumLabelCharacters =
          static_cast<std::int32_t>(std::strtol(Libpq.PQgetvalue(result.get(), r, 2), nullptr, 10));
    }
  }
  mappings = std::move(fresh);
  return {};
}

const TBWKTypeMapping* FindTypeMapping(Oid oid, const TBWKTypeMappings& mappings) {
  auto it = std::lower_bound(mappings.begin(), mappings.end(), oid,
                             [](const TBWKTypeMapping& m, Oid o) { return m.Oid < o; });
  return it != mappings.end() && it->Oid == oid ? &*it : nullptr;
}

}  // namespace bwk
