#include "session/metadata_statements.h"

#include <climits>
#include <cwchar>
#include <cwctype>
#include <stdexcept>

#include "common/placeholders.h"
#include "convert/type_modifier.h"
#include "session/type_catalogue.h"

namespace bwk {
namespace {

// Every catalogue object and function is named with its schema, so that
// objects of the same names in the user's search path cannot stand in for
// them, and so are the pattern operators; SCHEMA_NAME is the object's schema.

// Object lists. The %s receives the database name. Partitioned tables count
// as tables and materialized views as views. Users and groups are numbered
// by their system ids: the user and group views have no oid column. A
// database has no schema: its row names its owner, a role that may or may
// not log in.
constexpr std::string_view kObjectListFormats[] = {
    // kObjectDatabases
    "select d.oid::integer as RECNO, '%s' as CATALOG_NAME, r.rolname as SCHEMA_NAME, d.datname "
    "as OBJECT_NAME from pg_catalog.pg_database d join pg_catalog.pg_roles r on r.oid = d.datdba "
    "order by  OBJECT_NAME",
    // kObjectDataTypes
    "select t.oid::integer as RECNO, '%s' as CATALOG_NAME, n.nspname as SCHEMA_NAME, t.typname "
    "as OBJECT_NAME from pg_catalog.pg_type t join pg_catalog.pg_namespace n on n.oid = "
    "t.typnamespace order by OBJECT_NAME, SCHEMA_NAME",
    // kObjectTables
    "select c.oid::integer as RECNO, '%s' as CATALOG_NAME, n.nspname as SCHEMA_NAME, c.relname "
    "as OBJECT_NAME from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = "
    "c.relnamespace where c.relkind in ('r', 'p') order by OBJECT_NAME, SCHEMA_NAME",
    // kObjectViews
    "select c.oid::integer as RECNO, '%s' as CATALOG_NAME, n.nspname as SCHEMA_NAME, c.relname "
    "as OBJECT_NAME from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = "
    "c.relnamespace where c.relkind in ('v', 'm') order by OBJECT_NAME, SCHEMA_NAME",
    // kObjectSynonyms: the server has none.
    "select 0 as RECNO, '' as CATALOG_NAME, '' as SCHEMA_NAME, '' as OBJECT_NAME where False",
    // kObjectProcedures
    "select p.oid::integer as RECNO, '%s' as CATALOG_NAME, n.nspname as SCHEMA_NAME, p.proname "
    "as OBJECT_NAME from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = "
    "p.pronamespace order by OBJECT_NAME, SCHEMA_NAME",
    // kObjectUsers: the roles that can log in.
    "select u.usesysid::integer as RECNO, '%s' as CATALOG_NAME, '' as SCHEMA_NAME, u.usename "
    "as OBJECT_NAME from pg_catalog.pg_user u order by OBJECT_NAME",
    // kObjectRoles: the roles that cannot.
    "select g.grosysid::integer as RECNO, '%s' as CATALOG_NAME, '' as SCHEMA_NAME, g.groname "
    "as OBJECT_NAME from pg_catalog.pg_group g order by OBJECT_NAME",
    // kObjectUserTypes: oids above 16384 are never the server's own.
    "select t.oid::integer as RECNO, '%s' as CATALOG_NAME, n.nspname as SCHEMA_NAME, t.typname "
    "as OBJECT_NAME from pg_catalog.pg_type t join pg_catalog.pg_namespace n on n.oid = "
    "t.typnamespace where t.oid>16384 order by OBJECT_NAME, SCHEMA_NAME",
};

// In the pattern requests the second %s receives the condition of the
// host's name (see name_match.h), over the alias the statement gives the
// named object.

// Tables and views, partitioned tables and materialized views among them.
constexpr std::string_view kTablesFormat =
    "select * from (select c.oid::integer as RECNO, '%s'::varchar as CATALOG_NAME, n.nspname as "
    "SCHEMA_NAME, c.relname::varchar as TABLE_NAME, (case when c.relkind in ('r', 'p') then 1 "
    "else 0 end) | (case when c.oid<=16384 then 4 else 0 end) | (case when c.relkind in ('v', "
    "'m') then 2 else 0 end) as TABLE_TYPE from pg_catalog.pg_class c join pg_catalog.pg_namespace "
    "n on n.oid = c.relnamespace where c.relkind in ('r', 'v', 'p', 'm') and c.relname "
    "operator(pg_catalog.!~) '^pg_' and %s order by TABLE_NAME, SCHEMA_NAME) as Q1%s;";

constexpr std::string_view kProceduresFormat =
    "select * from (select p.oid::integer as RECNO, '%s' as CATALOG_NAME, n.nspname as "
    "SCHEMA_NAME, p.proname as PROC_NAME, (case when p.oid<=16384 then 8|2 else 2 end) as "
    "PROC_TYPE , p.pronargs as IN_PARAMS, 1 as OUT_PARAMS from pg_catalog.pg_proc p join "
    "pg_catalog.pg_namespace n on n.oid = p.pronamespace where %s order by PROC_NAME, "
    "SCHEMA_NAME) as Q1%s;";

// Columns of tables, by schema, table and position. RECNO numbers the rows
// of the result (the attribute catalogue has no row oid). The only system column listed is a real
// row oid (a table WITH OIDS, before release 12; from 12 on number -2 is xmin). A nextval default
// or an identity makes a column auto-increment; the default's source comes from pg_get_expr, and
// "[(]" is a parenthesis whether or not backslashes are escapes in literals. Precision, scale and
// length follow the type modifier as the cursor reads it, and a column
// without a modifier reports 0 rather than a negative number. A column
// declared with a domain has the domain's type name, and the subtype, precision,
// scale and length of the domain's base type and modifier (one level, as the
// server's information schema resolves them): the server sends a domain's
// values described as its base type.
const std::string& ColumnsFormat() {
  static const std::string baseName = "coalesce(b.typname, t.typname)";
  static const std::string modifier =
      "(case when b.oid is null then a.atttypmod else t.typtypmod end)";
  // An enum's values are its labels: its longest label bounds them as a
  // declared length does a varchar's, and the cursor reports it so (its
  // storage size, attlen, is no length of the text a host receives).
  static const std::string enumLabels =
      "(case when coalesce(b.typtype, t.typtype) = 'e' then coalesce((select "
      "pg_catalog.max(pg_catalog.char_length(e.enumlabel)) from pg_catalog.pg_enum e where "
      "e.enumtypid = coalesce(b.oid, t.oid)), 0) end)";
  static const std::string format =
      "select (pg_catalog.row_number() over ())::integer as RECNO, * from (select '%s' as "
      "CATALOG_NAME, n.nspname as SCHEMA_NAME, c.relname as TABLE_NAME, a.attname as "
      "COLUMN_NAME, a.attnum::smallint as COLUMN_POSITION, (case when a.attnum=-2 then 1 else 0 "
      "end) | (case when a.atthasdef then 8 else 0 end) | (case when "
      "pg_catalog.pg_get_expr(d.adbin, d.adrelid) operator(pg_catalog.~) '^nextval[(]' or "
      "a.attidentity in ('a', 'd') then 4 else 0 end) as COLUMN_TYPE, a.atttypid as "
      "COLUMN_DATATYPE, t.typname as COLUMN_TYPENAME, coalesce(nullif(" +
      SubTypeSql("t.typname") + ", 0), " + SubTypeSql(baseName) +
      ") as COLUMN_SUBTYPE, case when " + baseName + " in ('numeric', 'decimal') then " +
      NumericPrecisionSql(modifier) + " else coalesce(" + enumLabels + ", " +
      DeclaredLengthSql(baseName, modifier) + ") end as COLUMN_PRECISION, case when " + baseName +
      " in ('numeric', 'decimal') then " + NumericScaleSql(modifier) +
      " else 0 end as COLUMN_SCALE, case when " + DeclaresLengthSql(baseName, modifier) + " then " +
      DeclaredLengthSql(baseName, modifier) + " else coalesce(" + enumLabels +
      ", greatest(a.attlen, 0)) end as COLUMN_LENGTH, (case when a.attnotnull then 0 else 1 "
      "end) as COLUMN_NULLABLE from pg_catalog.pg_class c join pg_catalog.pg_namespace n on "
      "n.oid = c.relnamespace, pg_catalog.pg_type t left join pg_catalog.pg_type b on (t.typtype = "
      "'d' and b.oid = t.typbasetype), pg_catalog.pg_attribute a left join "
      "pg_catalog.pg_attrdef d on (a.attrelid=d.adrelid and a.attnum=d.adnum) where (c.relkind "
      "in ('r', 'p')) and (a.attrelid=c.oid) and (a.attnum>=1 or (a.attnum=-2 and "
      "a.attname='oid')) and (c.relname operator(pg_catalog.!~) '^pg_') and (a.atttypid=t.oid) "
      "and %s and a.attname operator(pg_catalog.~~) %s order by n.nspname, c.relname, "
      "a.attnum) as Q1%s;";
  return format;
}

// Indexes with their key columns in key order. indclass has one entry per
// key column (included columns have none) on every release, so its bounds
// give the key positions; an expression key (indkey 0) has no column row.
// The index lives in its table's schema.
constexpr std::string_view kIndicesFormat =
    "select * from (select I1.indexrelid::integer as RECNO, '%s'::varchar as CATALOG_NAME, "
    "n.nspname as SCHEMA_NAME, C2.relname as TABLE_NAME, C1.relname as INDEX_NAME,  (select "
    "pk.relname from pg_catalog.pg_class pk, pg_catalog.pg_index pi where pi.indisprimary and "
    "pi.indrelid=I2.indrelid and pk.oid=pi.indexrelid) as PKEY_NAME, a.attname as COLUMN_NAME, "
    "a.attnum as COLUMN_POSITION, ((case when I1.indisprimary then 4 else 0 end) | (case when "
    "I1.indisunique then 2 else 0 end) | (case when not (I1.indisprimary or I1.indisunique) then "
    "1 else 0 end))::smallint as INDEX_TYPE, 'ad'::char as SORT_ORDER, ''::varchar as FILTER "
    "from pg_catalog.pg_index I1, pg_catalog.pg_class C1, pg_catalog.pg_index I2, "
    "pg_catalog.pg_class C2 join pg_catalog.pg_namespace n on n.oid = C2.relnamespace, "
    "pg_catalog.pg_attribute a, pg_catalog.generate_series(0, pg_catalog.array_upper(I1.indclass, "
    "1)) as K(N) where (C1.oid = I1.indexrelid) and (I2.indrelid=C2.oid and "
    "I1.indexrelid=I2.indexrelid) and (a.attrelid=I1.indrelid) and (a.attnum=I1.indkey[K.N]) and "
    "(a.attnum>=1) and (C1.relname operator(pg_catalog.!~) '^pg_')  and %s order by INDEX_NAME, "
    "SCHEMA_NAME, K.N) as Q1%s;";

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
  if (type == kObjectSynonyms) return FillPlaceholders(kObjectListFormats[type], {});
  return FillPlaceholders(kObjectListFormats[type], {database});
}

std::string TablesStatement(std::string_view database, std::string_view tableCondition,
                            std::string_view filter) {
  return FillPlaceholders(kTablesFormat, {database, tableCondition, filter});
}

std::string ProceduresStatement(std::string_view database, std::string_view procedureCondition,
                                std::string_view filter) {
  return FillPlaceholders(kProceduresFormat, {database, procedureCondition, filter});
}

std::string ColumnsStatement(std::string_view database, std::string_view tableCondition,
                             std::string_view columnPattern, std::string_view filter) {
  return FillPlaceholders(ColumnsFormat(), {database, tableCondition, columnPattern, filter});
}

std::string IndicesStatement(std::string_view database, std::string_view tableCondition,
                             std::string_view filter) {
  return FillPlaceholders(kIndicesFormat, {database, tableCondition, filter});
}

}  // namespace bwk
