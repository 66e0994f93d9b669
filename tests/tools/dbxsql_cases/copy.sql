-- args: --continue-on-error
-- filter: cat - && echo "--- t.csv" && cat t.csv && echo "--- t.txt" && cat t.txt
-- \copy through the driver: TO writes every column as the server's text (a
-- file or standard output; text format with \N and backslash escapes, or
-- CSV with quotes where needed and HEADER); FROM loads a file or the lines
-- after the command up to "\.", in one transaction: a bad row anywhere
-- loads nothing.
SET timezone = 'UTC';
CREATE TABLE t (id int PRIMARY KEY, name text, price numeric(8,2), at timestamptz, raw bytea);
\copy t (id, name, price) from stdin
1	plain	1.50
2	tab\there, "quoted"	\N
3	line\nbreak and back\\slash	-0.25
\.
\copy t (id, name, at, raw) from stdin with csv
4,"comma, ""quote""
and a line",2024-02-29 12:30:00+00,\xdeadbeef
5,,,
6,"",,""
\.
SELECT id, name, price, at, raw, name IS NULL AS null_name FROM t ORDER BY id;
\copy t to stdout
\copy t to t.csv csv header
\copy t (id, name) to 't.txt' delimiter '|' null 'NULL'
\copy (SELECT id, name AS "the (name)" FROM t WHERE name <> ')' ORDER BY id DESC) TO STDOUT WITH CSV HEADER
-- What was written reads back the same.
CREATE TABLE back (LIKE t);
\copy back from t.csv with (format csv, header true)
SELECT count(*) AS same FROM t JOIN back USING (id)
 WHERE t.name IS NOT DISTINCT FROM back.name AND t.price IS NOT DISTINCT FROM back.price
   AND t.at IS NOT DISTINCT FROM back.at AND t.raw IS NOT DISTINCT FROM back.raw;
-- More rows than one insert takes, and a bad row near the end: nothing.
CREATE TABLE src (n text);
INSERT INTO src SELECT g::text FROM generate_series(1, 1200) g;
\copy src to many.txt
CREATE TABLE ints (n int);
\copy ints from many.txt
SELECT count(*), sum(n) FROM ints;
UPDATE src SET n = 'bad' WHERE n = '1100';
\copy src to many.txt
\copy ints from many.txt
SELECT count(*) AS still FROM ints;
-- Mistakes.
\copy ints from stdin
1	2
\.
\copy ints from no_such_file.txt
\copy ints to /no/such/dir/x.txt
\copy ints from many.txt binary
\copy ints between x
\copy (SELECT 1) FROM stdin
\copy (SELECT 1 TO stdout
\copy no_such_table to stdout
SELECT count(*) AS still FROM ints;
-- Inside a transaction begun with SQL BEGIN the rows join it: a rollback
-- takes them back.
\copy ints to good.txt
BEGIN;
\copy ints from good.txt
SELECT count(*) AS inside FROM ints;
ROLLBACK;
SELECT count(*) AS after_rollback FROM ints;
