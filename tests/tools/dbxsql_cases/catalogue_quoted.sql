-- args: --continue-on-error
-- Names in a schema that only quotes write: the driver matches a quoted part
-- exactly and an unquoted one as given or lowercased, and every row it
-- returns for a pattern that names a schema is listed.
CREATE SCHEMA "Sales";
CREATE TABLE "Sales"."Orders" (id int PRIMARY KEY, "Total" numeric(8,2) NOT NULL);
CREATE TABLE "Sales".lines (order_id int);
CREATE INDEX lines_order ON "Sales".lines (order_id);
CREATE VIEW "Sales".big AS SELECT * FROM "Sales"."Orders" WHERE "Total" > 100;
CREATE FUNCTION "Sales".order_total(n int) RETURNS numeric LANGUAGE sql AS 'SELECT 1.0';
\dt "Sales".%
\dt Sales.%
\dt "Sales"."Orders"
\dt "sales".%
\dv "Sales".%
\d "Sales"."Orders" %
\di "Sales".%
\df "Sales".order%
CREATE SCHEMA "Big Sales";
CREATE TABLE "Big Sales"."Line Items" ("Item No" int PRIMARY KEY, note text);
\dt "Big Sales".%
\d "Big Sales"."Line Items" Item_No
\di "Big Sales"."Line Items" primary
