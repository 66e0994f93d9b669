-- The sample database of dbxsql's throwaway server: a small shop, and a
-- table with one column of every server type the driver maps, so that each
-- getter has something to show.

CREATE EXTENSION lo;

CREATE TYPE order_state AS ENUM ('open', 'paid', 'shipped');

CREATE TABLE customers (
  id serial PRIMARY KEY,
  name varchar(40) NOT NULL,
  country char(2) NOT NULL DEFAULT 'DE',
  email text UNIQUE,
  joined date NOT NULL
);
CREATE INDEX customers_country_idx ON customers (country);

CREATE TABLE orders (
  id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  customer_id integer NOT NULL REFERENCES customers,
  placed timestamp NOT NULL,
  total numeric(10,2) NOT NULL,
  state order_state NOT NULL DEFAULT 'open'
);
CREATE INDEX orders_customer_placed_idx ON orders (customer_id, placed);

CREATE TABLE documents (
  id serial PRIMARY KEY,
  title varchar(60) NOT NULL,
  body lo
);

INSERT INTO customers (name, country, email, joined) VALUES
  ('Ada Lovelace', 'GB', 'ada@example.org', '2021-03-14'),
  ('Grace Hopper', 'US', 'grace@example.org', '2022-12-09'),
  ('Konrad Zuse', 'DE', NULL, '2023-06-22');

INSERT INTO orders (customer_id, placed, total, state) VALUES
  (1, '2024-01-05 09:30:00', 129.90, 'shipped'),
  (1, '2024-02-11 17:45:10', 42.00, 'paid'),
  (2, '2024-02-29 12:00:00', 1999.99, 'open');

INSERT INTO documents (title, body) VALUES
  ('Notes on the Analytical Engine',
   lo_from_bytea(0, convert_to('The Analytical Engine weaves algebraic patterns.', 'UTF8'))),
  ('Empty draft', NULL);

-- Total of a customer's orders.
CREATE FUNCTION customer_total(customer integer) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(total), 0) FROM orders WHERE customer_id = customer;
$$;

CREATE VIEW customer_totals AS
  SELECT c.id, c.name, customer_total(c.id) AS total
  FROM customers c;

-- One column per mapped server type, with the logical type it maps to.
CREATE TABLE all_types (
  id smallint PRIMARY KEY,         -- fldINT16
  c_boolean boolean,               -- fldBOOL
  c_varchar varchar(20),           -- fldZSTRING
  c_name name,                     -- fldZSTRING
  c_char char(4),                  -- fldZSTRING, fldstFIXED
  c_text text,                     -- fldZSTRING
  c_integer integer,               -- fldINT32
  c_oid oid,                       -- fldINT32
  c_bigint bigint,                 -- fldINT64, read as BCD
  c_real real,                     -- fldFLOAT
  c_double double precision,       -- fldFLOAT
  c_numeric numeric(12,3),         -- fldBCD
  c_money money,                   -- fldFLOAT, fldstMONEY
  c_date date,                     -- fldDATE
  c_time time,                     -- fldTIME
  c_timetz timetz,                 -- fldZSTRING: the server's text
  c_timestamp timestamp,           -- fldDATETIME
  c_timestamptz timestamptz,       -- fldDATETIME
  c_interval interval,             -- fldZSTRING: the server's text
  c_bytea bytea,                   -- fldVARBYTES
  c_varbit varbit(8),              -- fldZSTRING: the server's text
  c_lo lo,                         -- fldBLOB, fldstLARGEOBJECT
  c_uuid uuid                      -- not mapped: a string
);

INSERT INTO all_types VALUES
  (1, true, 'varying text', 'a_name', 'ab', 'text without a limit', 2147483647, 16384,
   9223372036854775807, 1.5, 3.141592653589793, 123456789.125, 1234.56, '2024-02-29',
   '23:59:59', '12:30:00+02', '2024-02-29 12:30:45.25', '2024-02-29 12:30:45+00',
   '01:30:00', '\xdeadbeef00', B'1011',
   lo_from_bytea(0, '\x0001020304fffefd'), 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'),
  (2, false, '', '', '', '', -2147483648, 0, -9223372036854775808, -0.25, -1e-300, -0.001,
   -3, '0001-01-01', '00:00:00', '00:00:00-05', '1899-12-30 00:00:00',
   '1970-01-01 00:00:00+00', '00:00:01', '\x', B'', NULL, NULL),
  (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
