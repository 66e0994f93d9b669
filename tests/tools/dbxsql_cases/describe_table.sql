-- args: --continue-on-error
-- \d NAME as psql shows it: each column's declared type with its modifiers,
-- collation, not-null and default (a sequence, an identity, an
-- expression), then the indexes (primary key, unique constraint, unique,
-- partial), checks, foreign keys and the tables that refer to it. A view has
-- its columns only; a quoted name is taken exactly, a schema may be named.
CREATE TABLE customers (id serial PRIMARY KEY, email text UNIQUE,
  name varchar(40) COLLATE "C" NOT NULL DEFAULT 'n/a');
CREATE SCHEMA "Shop";
CREATE TABLE "Shop"."Orders" (
  id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  customer_id int REFERENCES customers (id) ON DELETE CASCADE,
  total numeric(10,2) CHECK (total >= 0),
  placed timestamp(3) DEFAULT now() NOT NULL,
  code char(4));
CREATE UNIQUE INDEX orders_code ON "Shop"."Orders" (code);
CREATE INDEX orders_open ON "Shop"."Orders" (customer_id, placed) WHERE total > 0;
CREATE VIEW totals AS SELECT customer_id, sum(total) AS total FROM "Shop"."Orders" GROUP BY 1;
\d customers
\d "Shop"."Orders"
\d totals
\d CUSTOMERS
\d "Orders"
\d "Shop".orders
