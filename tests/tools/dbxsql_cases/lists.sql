-- args: --csv
-- filter: tr -d '\r' | grep -E '^(schema|Name|Role name)|^public,heavy_parts|^(dbxsql_cases|bwk_super|bwk_password_login|dbxsql_reader),'
-- The object lists: views, databases, roles (\du and \dg alike, as in
-- psql) with psql's columns. The server's own objects differ between
-- releases and other tests add their own, so only ours are kept.
CREATE TABLE parts (id int);
CREATE VIEW heavy_parts AS SELECT * FROM parts;
DROP ROLE IF EXISTS dbxsql_reader;
CREATE ROLE dbxsql_reader NOLOGIN CONNECTION LIMIT 1 IN ROLE bwk_password_login;
\dv
\l dbxsql_c%
\du
\dg dbxsql_reader
DROP ROLE dbxsql_reader;
