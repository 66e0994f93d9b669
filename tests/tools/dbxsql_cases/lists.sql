-- args: --csv
-- filter: tr -d '\r' | grep -E '^(recno|schema|---)|,(heavy_parts|dbxsql_cases|bwk_super|bwk_password_login)(,view)?$' | sed -E 's/^[0-9]+,//'
-- The object lists: views, databases, users, roles. The server's own objects
-- differ between releases and other tests add their own, so only ours are kept.
CREATE TABLE parts (id int);
CREATE VIEW heavy_parts AS SELECT * FROM parts;
\dv
\l
\du
\dg
