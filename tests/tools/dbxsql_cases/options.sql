-- args: --timing
-- filter: sed -E 's/^PostgreSQL [0-9]+.*/PostgreSQL VERSION/' && od -An -c doc.bin
-- Connection options, \timing, \export of bytes.
\version
\conninfo
SELECT 'a BLOB'::bytea AS bytes, 2 AS n;
\export 1 bytes doc.bin
\timing off
SELECT 'no timing' AS t;
\isolation dirty-read
