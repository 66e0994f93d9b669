#include "bench/src/catalogue_sql.h"

namespace bwk::bench {

std::string TablesQuery(std::string_view pattern) {
  return "select c.oid::integer as recno, current_database()::varchar as catalog_name, "
         "pg_get_userbyid(c.relowner) as schema_name, c.relname::varchar as table_name, "
         "(case when c.oid <= 16384 then 5 else 1 end) as table_type from pg_class c "
         "where c.relkind in ('r', 'p') and c.relname !~ '^pg_' and c.relname like lower('" +
         std::string(pattern) + "') order by c.relname";
}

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

}  // namespace bwk::bench
