#include "session/metadata_statements.h"

#include <climits>
#include <cwchar>
#include <cwctype>
#include <stdexcept>

namespace bwk {
namespace {

// Object lists. The %s receives the database name. Partitioned tables count
// as tables and materialized views as views. Users and groups are numbered
// by their system ids: the user and group views have no oid column.
constexpr std::string_view kObjectListFormats[] = {
    // kObjectDatabases
    "select pg_database.oid::integer as RECNO, '%s' as CATALOG_NAME, pg_user.usename as "
    "SCHEMA_NAME, datname as OBJECT_NAME from pg_database, pg_user where "
    "pg_database.datdba=pg_user.usesysid order by  OBJECT_NAME",
    // kObjectDataTypes
    "select pg_type.oid::integer as RECNO, '%s' as CATALOG_NAME, pg_user.usename as SCHEMA_NAME, "
    "typname as OBJECT_NAME from pg_type, pg_user where pg_type.typowner=pg_user.usesysid order "
    "by OBJECT_NAME",
    // kObjectTables
    "select pg_class.oid::integer as RECNO, '%s' as CATALOG_NAME, pg_user.usename as "
    "SCHEMA_NAME, relname as OBJECT_NAME from pg_class, pg_user where "
    "pg_class.relowner=pg_user.usesysid and relkind in ('r', 'p') order by OBJECT_NAME",
    // kObjectViews
    "select pg_class.oid::integer as RECNO, '%s' as CATALOG_NAME, pg_user.usename as "
    "SCHEMA_NAME, relname as OBJECT_NAME from pg_class, pg_user where "
    "pg_class.relowner=pg_user.usesysid and relkind in ('v', 'm') order by OBJECT_NAME",
    // kObjectSynonyms: the server has none.
    "select 0 as RECNO, '' as CATALOG_NAME, '' as SCHEMA_NAME, '' as OBJECT_NAME where False",
    // kObjectProcedures
    "select pg_proc.oid::integer as RECNO, '%s' as CATALOG_NAME, pg_user.usename as SCHEMA_NAME, "
    "proname as OBJECT_NAME from pg_proc, pg_user where pg_proc.proowner=pg_user.usesysid order "
    "by OBJECT_NAME",
    // kObjectUsers
    "select pg_user.usesysid::integer as RECNO, '%s' as CATALOG_NAME, '' as SCHEMA_NAME, usename "
    "as OBJECT_NAME from pg_user order by OBJECT_NAME",
    // kObjectRoles
    "select pg_group.grosysid::integer as RECNO, '%s' as CATALOG_NAME, '' as SCHEMA_NAME, "
    "groname as OBJECT_NAME from pg_group order by OBJECT_NAME",
    // kObjectUserTypes: oids above 16384 are never the server's own.
    "select pg_type.oid::integer as RECNO, '%s' as CATALOG_NAME, pg_user.usename as SCHEMA_NAME, "
    "typname as OBJECT_NAME from pg_type, pg_user where pg_type.typowner=pg_user.usesysid and "
    "pg_type.oid>16384 order by OBJECT_NAME",
};

// Tables and views, partitioned tables and materialized views among them.
constexpr std::string_view kTablesFormat =
    "select * from (select pg_class.oid::integer as RECNO, '%s'::varchar as CATALOG_NAME, "
    "pg_user.usename as SCHEMA_NAME, pg_class.relname::varchar as TABLE_NAME, (case when relkind "
    "in ('r', 'p') then 1 else 0 end) | (case when pg_class.oid<=16384 then 4 else 0 end) | "
    "(case when relkind in ('v', 'm') then 2 else 0 end) as TABLE_TYPE from pg_class, pg_user "
    "where relkind in ('r', 'v', 'p', 'm') and pg_class.relname !~ '^pg_' and "
    "pg_class.relowner=pg_user.usesysid and pg_class.relname ~~ lower('%s') order by "
    "TABLE_NAME) as Q1%s;";

constexpr std::string_view kProceduresFormat =
    "select * from (select pg_proc.oid::integer as RECNO, '%s' as CATALOG_NAME, pg_user.usename "
    "as SCHEMA_NAME, proname as PROC_NAME, (case when pg_proc.oid<=16384 then 8|2 else 2 end) as "
    "PROC_TYPE , pronargs as IN_PARAMS, 1 as OUT_PARAMS from pg_proc, pg_user where "
    "pg_proc.proowner=pg_user.usesysid and proname ~~ '%s' order by PROC_NAME) as Q1%s;";

// Columns of tables. RECNO numbers the rows of the result (the attribute
// catalogue has no row oid). The only system column listed is a real row
// oid (a table WITH OIDS, before release 12; from 12 on number -2 is xmin).
// A nextval default or an identity makes a column auto-increment; the
// default's source comes from pg_get_expr, and "[(]" is a parenthesis
// whether or not backslashes are escapes in literals. Precision, scale and
// length follow the type modifier as the cursor reads it, and a column
// without a modifier reports 0 rather than a negative number.
constexpr std::string_view kColumnsFormat =
    "select (row_number() over ())::integer as RECNO, * from (select '%s' as CATALOG_NAME, "
    "pg_user.usename as SCHEMA_NAME, pg_class.relname as TABLE_NAME, pg_attribute.attname as "
    "COLUMN_NAME, pg_attribute.attnum::int2 as COLUMN_POSITION, (case when pg_attribute.attnum=-2 "
    "then 1 else 0 end) | (case when pg_attribute.atthasdef then 8 else 0 end) | (case when "
    "pg_get_expr(pg_attrdef.adbin, pg_attrdef.adrelid) ~ '^nextval[(]' or "
    "pg_attribute.attidentity in ('a', 'd') then 4 else 0 end) as COLUMN_TYPE, "
    "pg_attribute.atttypid as COLUMN_DATATYPE, pg_type.typname as COLUMN_TYPENAME, "
    // The subtype the cursor gives the type (fixed string, money, large object).
    "(case when pg_type.typname in ('char', 'bpchar', '_char', '_bpchar') then 31 when "
    "pg_type.typname in ('money', '_money') then 21 when pg_type.typname in ('lo', '_lo') then 36 "
    "else 0 end)::int2"
    " as COLUMN_SUBTYPE, case when pg_type.typname in ('numeric', 'decimal') then (case when "
    "pg_attribute.atttypmod >= 4 then (pg_attribute.atttypmod - 4) >> 16 else 0 end) else "
    "greatest(pg_attribute.atttypmod - 4, 0) end as COLUMN_PRECISION, case when pg_type.typname "
    "in ('numeric', 'decimal') and pg_attribute.atttypmod >= 4 then (pg_attribute.atttypmod - 4) "
    "& 65535 else 0 end as COLUMN_SCALE, case when pg_type.typname in ('char', 'varchar', "
    "'bpchar') and pg_attribute.atttypmod >= 4 then pg_attribute.atttypmod - 4 else "
    "greatest(pg_attribute.attlen, 0) end as COLUMN_LENGTH, (case when pg_attribute.attnotnull "
    "then 0 else 1 end) as COLUMN_NULLABLE from pg_class, pg_user, pg_type, pg_attribute left "
    "join pg_attrdef on (pg_attribute.attrelid=pg_attrdef.adrelid and "
    "pg_attribute.attnum=pg_attrdef.adnum) where (pg_class.relkind in ('r', 'p')) and "
    "(pg_attribute.attrelid=pg_class.oid) and (pg_user.usesysid = pg_class.relowner) and "
    "(pg_attribute.attnum>=1 or (pg_attribute.attnum=-2 and pg_attribute.attname='oid')) and "
    "(pg_class.relname !~ '^pg_') and (pg_attribute.atttypid=pg_type.oid) and pg_class.relname ~~ "
    "'%s' and pg_attribute.attname ~~ '%s') as Q1%s;";

// Indexes with their key columns in key order. indclass has one entry per
// key column (included columns have none) on every release, so its bounds
// give the key positions; an expression key (indkey 0) has no column row.
constexpr std::string_view kIndicesFormat =
    "select * from (select I1.indexrelid::integer as RECNO, '%s'::varchar as CATALOG_NAME, "
    "usename as SCHEMA_NAME, C2.relname as TABLE_NAME, C1.relname as INDEX_NAME,  (select "
    "pg_class.relname from pg_class, pg_index where pg_index.indisprimary and "
    "pg_index.indrelid=I2.indrelid and pg_class.oid=pg_index.indexrelid) as PKEY_NAME, "
    "pg_attribute.attname as COLUMN_NAME, pg_attribute.attnum as COLUMN_POSITION, ((case when "
    "I1.indisprimary then 4 else 0 end) | (case when I1.indisunique then 2 else 0 end) | (case "
    "when not (I1.indisprimary or I1.indisunique) then 1 else 0 end))::int2 as INDEX_TYPE, "
    "'ad'::char as SORT_ORDER, ''::varchar as FILTER from pg_index I1, pg_class C1, pg_index I2, "
    "pg_class C2, pg_user, pg_attribute, generate_series(0, array_upper(I1.indclass, 1)) as K(N) "
    "where (C1.oid = I1.indexrelid) and (I2.indrelid=C2.oid and I1.indexrelid=I2.indexrelid) and "
    "(C1.relowner=pg_user.usesysid) and (pg_attribute.attrelid=I1.indrelid) and "
    "(pg_attribute.attnum=I1.indkey[K.N]) and (pg_attribute.attnum>=1) and (C1.relname !~ "
    "'^pg_')  and (C2.relname ~~ '%s') order by INDEX_NAME, K.N) as Q1%s;";

// Appends one character of `text` at `pos`, lowercased, and returns the
// number of bytes it took.
std::size_t AppendLowered(std::string& out, std::string_view text, std::size_t pos) {
  std::mbstate_t state{};
  wchar_t wide = 0;
  std::size_t used = std::mbrtowc(&wide, text.data() + pos, text.size() - pos, &state);
  if (used == 0 || used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
    out += text[pos];
    return 1;
  }
  char narrow[MB_LEN_MAX];
  std::mbstate_t outState{};
  std::size_t made = std::wcrtomb(
      narrow, static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wide))), &outState);
  if (made == static_cast<std::size_t>(-1)) {
    out.append(text.substr(pos, used));
  } else {
    out.append(narrow, made);
  }
  return used;
}

}  // namespace

std::string FillStatement(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(format.size() + 64);
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
    } else if (format[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (format[i + 1] == 's') {
      if (next == args.end()) throw std::logic_error("statement format wants more texts");
      out.append(*next++);
      ++i;
    } else {
      out += format[i];
    }
  }
  if (next != args.end()) throw std::logic_error("statement format wants fewer texts");
  return out;
}

std::string NamePattern(const char* name, bool lowerCase) {
  if (!name) return "%%";
  return lowerCase ? LowerCase(name) : std::string(name);
}

std::string LowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) pos += AppendLowered(out, text, pos);
  return out;
}

std::string MaskFilter(std::string_view column, std::uint32_t mask) {
  if (mask == 0) return {};
  return " where ((" + std::string(column) + " & " + std::to_string(mask) + ") > 0)";
}

std::string ObjectListStatement(std::int32_t type, std::string_view database) {
  if (type < kObjectDatabases || type > kObjectUserTypes) return {};
  if (type == kObjectSynonyms) return FillStatement(kObjectListFormats[type], {});
  return FillStatement(kObjectListFormats[type], {database});
}

std::string TablesStatement(std::string_view database, std::string_view tablePattern,
                            std::string_view filter) {
  return FillStatement(kTablesFormat, {database, tablePattern, filter});
}

std::string ProceduresStatement(std::string_view database, std::string_view procedurePattern,
                                std::string_view filter) {
  return FillStatement(kProceduresFormat, {database, procedurePattern, filter});
}

std::string ColumnsStatement(std::string_view database, std::string_view tablePattern,
                             std::string_view columnPattern, std::string_view filter) {
  return FillStatement(kColumnsFormat, {database, tablePattern, columnPattern, filter});
}

std::string IndicesStatement(std::string_view database, std::string_view tablePattern,
                             std::string_view filter) {
  return FillStatement(kIndicesFormat, {database, tablePattern, filter});
}

}  // namespace bwk
