-- args: --csv --continue-on-error
-- filter: grep -Ev '^[0-9]+,' && cat kept.bin && echo && ls
-- A streamed result keeps its first 1,000 rows for \export; a later row was
-- printed but cannot be written out, and one past the end is no row at all.
SELECT g, convert_to('row ' || g, 'UTF8') AS b FROM generate_series(1, 1001) g;
\export 1000 b kept.bin
\export 1001 b dropped.bin
\export 1002 b missing.bin
