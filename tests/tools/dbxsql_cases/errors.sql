-- args: --continue-on-error
-- Failures print the driver's text with where they happened; the script goes on.
SELECT 1 AS before;
SELEC 2;
SELECT * FROM no_such_table;
\no_such_command
\export 1 1 out.bin
SELECT 3 AS after;
