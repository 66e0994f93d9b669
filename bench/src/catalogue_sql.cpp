/*
 * Builds the SQL text of three catalogue queries by placing the caller's pattern between the
 * quotes of a LIKE literal. Nothing is escaped here, so a quote in the pattern would end the
 * literal early; callers must escape it first. The order of each select list is part of the
 * contract, because the header's column constants are zero-based positions in it: table_name is
 * the fourth item, hence 3.
 */
#include "bench/src/catalogue_sql.h"

namespace bwk::bench {

// Only this query lowers the pattern, so "Bench%" matches bench_rows here but not in the other
// two. Ordinary and partitioned tables are listed, without names that start with pg_.
std::string TablesQuery(std::string_view pattern) {
  return "select c.oid::integer as recno, current_database()::varchar as catalog_name, "
         "pg_get_userbyid(c.relowner) as schema_name, c.relname::varchar as table_name, "
         "(case when c.oid <= 16384 then 5 else 1 end) as table_type from pg_class c "
         "where c.relkind in ('r', 'p') and c.relname !~ '^pg_' and c.relname like lower('" +
         std::string(pattern) + "') order by c.relname";
}

// The server stores a length or precision in atttypmod with 4 added, and -1 when none was
// declared. For numeric(10,2) it holds 655366: less 4, the high half gives precision 10 and the
// low 16 bits give scale 2. A varchar(20) holds 24 and gives length 20. In column_type, 8 marks a
// default and 4 an identity or nextval column, so a serial column gives 12. The left join keeps
// columns without a default.
std::string ColumnsQuery(std::string_view pattern) {
  return "select (row_number() over ())::integer as recno, current_database() as catalog_name, "
         "pg_get_userbyid(c.relowner) as schema_name, c.relname as table_name, "
         "a.attname as column_name, a.attnum::int2 as column_position, "
         "(case when a.atthasdef then 8 else 0 end) | (case when a.attidentity in ('a', 'd') or "
         "pg_get_expr(d.adbin, d.adrelid) like 'nextval(%' then 4 else 0 end) as column_type, "
         "a.atttypid as column_datatype, t.typname as column_typename, "
         "(case t.typname when 'bpchar' then 31 when 'char' then 31 when 'money' then 21 "
         "else 0 end)::int2 as column_subtype, "
         "(case when t.typname = 'numeric' then (case when a.atttypmod >= 4 then "
         "(a.atttypmod - 4) >> 16 else 0 end) else greatest(a.atttypmod - 4, 0) end) "
         "as column_precision, "
         "(case when t.typname = 'numeric' and a.atttypmod >= 4 then (a.atttypmod - 4) & 65535 "
         "else 0 end) as column_scale, "
         "(case when t.typname in ('bpchar', 'varchar') and a.atttypmod >= 4 then "
         "a.atttypmod - 4 else greatest(a.attlen, 0) end) as column_length, "
         "(case when a.attnotnull then 0 else 1 end) as column_nullable "
         "from pg_attribute a join pg_class c on c.oid = a.attrelid "
         "join pg_type t on t.oid = a.atttypid "
         "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
         "where c.relkind in ('r', 'p') and c.relname !~ '^pg_' and a.attnum >= 1 and "
         "not a.attisdropped and c.relname like '" +
         std::string(pattern) + "'";
}

// Yields one row per key column: indclass covers key columns only, while indkey also lists
// included ones, and both count from 0. An expression key has 0 in indkey, matches no attribute
// and so gives no row. The primary case is tested before the unique one because a primary key's
// index is also unique. Without a primary key, pkey_name is null.
std::string IndicesQuery(std::string_view pattern) {
  return "select i.indexrelid::integer as recno, current_database()::varchar as catalog_name, "
         "n.nspname as schema_name, c.relname as table_name, ic.relname as index_name, "
         "(select pk.relname from pg_index pi join pg_class pk on pk.oid = pi.indexrelid "
         "where pi.indrelid = c.oid and pi.indisprimary) as pkey_name, "
         "a.attname as column_name, a.attnum as column_position, "
         "(case when i.indisprimary then 6 when i.indisunique then 2 else 1 end)::int2 "
         "as index_type, 'ad'::char as sort_order, ''::varchar as filter "
         "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
         "join pg_index i on i.indrelid = c.oid join pg_class ic on ic.oid = i.indexrelid "
         "cross join generate_series(0, array_upper(i.indclass, 1)) as k(n) "
         "join pg_attribute a on a.attrelid = c.oid and a.attnum = i.indkey[k.n] "
         "where c.relname like '" +
         std::string(pattern) +
         "' and a.attnum >= 1 and ic.relname !~ '^pg_' order by ic.relname, n.nspname, k.n";
}

}  // namespace bwk::bench
