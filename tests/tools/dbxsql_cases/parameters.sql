-- args: --continue-on-error
-- \bind gives text values to the ? markers of the next statement, in order;
-- the server infers each value's type. Values are never pasted into the SQL.
-- A null shows as <null>, apart from the empty text.
\pset null <null>
CREATE TABLE p (id int, name text, price numeric(8,2), seen date);
\bind 1 'Ada Lovelace' 12.50 2024-02-29
INSERT INTO p VALUES (?, ?, ?, ?);
\bind 2 'it''s; -- no comment' 0.1 2000-01-01
INSERT INTO p VALUES (?, ?, ?, ?);
\bind 3 '''); drop table p; --'
INSERT INTO p (id, name) VALUES (?, ?);
\bind 2
SELECT id, name, price, seen, '?' AS literal FROM p WHERE id >= ? ORDER BY id;
-- Only the next statement takes the values; without them the text goes as
-- written, so ? is the jsonb operator again.
SELECT '{"k": 1}'::jsonb ? 'k' AS has_k;
-- Counts that do not agree, a value the server refuses, an unclosed quote.
\bind 1
SELECT ?::int AS one, ?::int AS two;
\bind abc
SELECT ?::int AS not_a_number;
\bind 'unclosed
SELECT count(*) AS rows FROM p;
