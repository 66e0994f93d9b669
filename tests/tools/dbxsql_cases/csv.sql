-- args: --csv
-- RFC 4180: quoting, nulls as empty fields, CR LF line ends, data only.
CREATE TABLE t (id int, s text);
INSERT INTO t VALUES (1, 'plain'), (2, 'with, comma'), (3, 'with "quotes"'), (4, E'two\nlines'),
  (5, ''), (6, NULL), (7, ' blanks ');
SELECT * FROM t ORDER BY id;
SELECT 'a' AS "odd,name", 2 AS "quote""d";
