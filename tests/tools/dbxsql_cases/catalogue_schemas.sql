-- args: --continue-on-error
-- The catalogue commands as a person reads them: the user's objects unless
-- S asks for the server's own too, kinds and flags by name, and schemas in
-- patterns. Schema s2 and its objects belong to a role of the same name that
-- may log in; they are listed under their schema, s2, not their owner.
DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 's2') THEN CREATE ROLE s2; END IF; ALTER ROLE s2 LOGIN; END $$;
CREATE SCHEMA s2 AUTHORIZATION s2;
CREATE TABLE t2 (id int);
CREATE TABLE s2.t2 (code char(2) PRIMARY KEY, label text NOT NULL, n serial);
CREATE VIEW s2.v2 AS SELECT code FROM s2.t2;
CREATE TYPE s2.mood AS ENUM ('calm');
CREATE FUNCTION s2.twice(n int) RETURNS int LANGUAGE sql AS 'SELECT 2 * n';
ALTER TABLE s2.t2 OWNER TO s2;
ALTER VIEW s2.v2 OWNER TO s2;
ALTER TYPE s2.mood OWNER TO s2;
ALTER FUNCTION s2.twice(int) OWNER TO s2;
\dt
\dt s2.%
\dt s%.t_
\d s2.t2 %
\di s2.%
\dv
\df
\df s2.tw%
\dT
\dT s2.m%
\dt sql_parts
\dtS sql_parts
\dfS abs
\dTS int4
