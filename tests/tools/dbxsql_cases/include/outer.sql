-- Run by the include case with -f: \ir finds inner.sql beside this file.
SELECT 'outer' AS script;
\ir inner.sql
SELECT 'outer again' AS script;
