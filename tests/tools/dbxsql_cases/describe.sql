-- Column descriptions as the driver gives them.
CREATE EXTENSION IF NOT EXISTS lo;
CREATE TABLE t (
  id serial PRIMARY KEY,
  ident int GENERATED ALWAYS AS IDENTITY,
  name varchar(20) NOT NULL,
  code char(4),
  amount numeric(10,2),
  price money,
  flag boolean,
  small int2,
  big int8,
  ratio float8,
  born date,
  at time,
  stamp timestamp,
  data bytea,
  doc lo,
  memo text
);
\desc SELECT * FROM t
\desc SELECT name, id, 1 + 1 AS expression FROM t
\desc INSERT INTO t (name) VALUES ('x')
