-- Statements end at semicolons outside quotes, dollar quotes and comments.
CREATE TABLE t (id serial PRIMARY KEY, s text);
INSERT INTO t (s) VALUES ('a;b'), (E'it\'s'), ($$dollar; quoted$$);
INSERT INTO t (s)
  VALUES ('spans'),
         ('lines');  -- and a comment; with a semicolon
/* a block comment; /* nested; */ still comment; */
CREATE FUNCTION twice(x int) RETURNS int LANGUAGE plpgsql AS $body$
BEGIN
  RETURN x * 2;  -- a semicolon inside the body
END;
$body$;
SELECT twice(21) AS answer; SELECT count(*) AS rows FROM t;
UPDATE t SET s = upper(s) WHERE id <= 2;
DELETE FROM t WHERE id = 5;
UPDATE t SET s = s WHERE false;
SELECT s AS "select;" FROM t ORDER BY id; \conninfo
SELECT 'no semicolon at the end of the input' AS last
