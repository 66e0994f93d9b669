-- args: --csv --continue-on-error
-- The metadata interface: every listing with patterns and masks, as CSV.
CREATE TABLE parts (id serial PRIMARY KEY, name varchar(30) NOT NULL UNIQUE, weight numeric(6,2) DEFAULT 0);
CREATE INDEX parts_weight_idx ON parts (weight);
CREATE VIEW heavy_parts AS SELECT * FROM parts WHERE weight > 10;
CREATE FUNCTION part_count() RETURNS bigint LANGUAGE sql AS $$ SELECT count(*) FROM parts $$;
CREATE TYPE colour AS ENUM ('red', 'green');
\dt %part%
\dt %PART% view
\dt %part% 1
\dt %part% nonsense
\d parts %
\d parts %e% default
\d PARTS id
\di parts
\di parts primary,unique
\df part%
\df part% system
\dT
\dt %part% 4294967297
\dt %part% 99999999999999999999
