-- Every server type the driver maps, read through the getter of its logical type.
-- A null shows as <null>, apart from the empty text.
\pset null <null>
SET timezone = 'UTC';
CREATE EXTENSION IF NOT EXISTS lo;
CREATE TABLE t (
  id int2, b boolean, vc varchar(20), nm name, ch char(4), tx text, i4 int4, o oid, i8 int8,
  f4 float4, f8 float8, nu numeric(12,3), nu_free numeric, m money, d date, tm time, ttz timetz,
  ts timestamp, tstz timestamptz, iv interval, by bytea, vb varbit(8), l lo, u uuid
);
INSERT INTO t VALUES
  (1, true, 'varying', 'a_name', 'ab', 'free text', 2147483647, 16384, 9223372036854775807,
   1.5, 0.1, 123456789.125, 0.000001, 1234.5, '2024-02-29', '23:59:59.5', '12:30:00+02',
   '2024-02-29 12:30:45.25', '2024-02-29 12:30:45-05', '01:30:00', '\x00ff10', B'101',
   lo_from_bytea(0, 'abc'), 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'),
  (2, false, '', '', '', '', -2147483648, 0, -9223372036854775808,
   -0.25, -1e-300, -0.001, -12345678901234567890.5, -3, '0001-01-01', '00:00:00', '00:00:00-05',
   '1899-12-30 00:00:00', '1970-01-01 00:00:00+00', '00:00:01', '\x', B'', NULL, NULL),
  (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
SELECT id, b, vc, nm, ch, tx, i4, o, i8, f4, f8 FROM t ORDER BY id;
SELECT id, nu, nu_free, m, d, tm, ttz FROM t ORDER BY id;
SELECT id, ts, tstz, iv, by, vb, l, u FROM t ORDER BY id;
-- BC years, years after 9999 and the end of a day, and arrays as text.
SELECT '0044-03-15 BC'::date AS bc, '0044-03-15 12:00:00 BC'::timestamp AS bc_stamp,
  '12345-01-01 00:00:00+00'::timestamptz AS big_year, '24:00:00'::time AS end_of_day,
  ARRAY[1, NULL]::int[] AS arr;
-- Values the getters refuse are shown as errors, and the others still arrive.
SELECT 1 AS fine, 'infinity'::date AS refused, 4294967295::oid AS too_big;
-- Each refused value shows its own reason, never that of a cell before it.
SELECT 4294967295::oid AS too_big, 'infinity'::date AS refused, 2 AS fine;
