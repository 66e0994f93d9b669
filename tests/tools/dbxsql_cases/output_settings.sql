-- args: --continue-on-error
-- filter: cat - && echo "--- o.txt" && cat o.txt && echo "--- g.txt" && cat g.txt
-- How results print: \pset null, \pset format, \x (auto without a terminal
-- stays a table), and where they go: \o FILE, \g FILE.
CREATE TABLE t (id int, name text, note text);
INSERT INTO t VALUES (1, 'one', NULL), (22, 'twenty-two', 'x');
SELECT * FROM t ORDER BY id;
\pset null (null)
SELECT * FROM t ORDER BY id;
\x
SELECT * FROM t ORDER BY id;
SELECT 1 AS a_long_column_name_here, 2 AS b;
SELECT * FROM t WHERE false;
\x auto
SELECT * FROM t ORDER BY id;
\x off
\pset expanded on
\pset expanded off
\pset format csv
SELECT * FROM t ORDER BY id;
\pset format aligned
\pset null
\pset null ''
SELECT * FROM t WHERE note IS NULL;
\pset format html
\x sideways
\pset nothing
\pset
\o o.txt
SELECT 'into o' AS o;
\echo echo goes to standard output
\o
SELECT 'after o' AS back;
SELECT 'into g' AS g \g g.txt
SELECT 'after g' AS back;
SELECT 'typed' AS buffer
\g
\g
\o /no/such/dir/o.txt
