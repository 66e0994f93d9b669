-- args: --continue-on-error
-- filter: cat - && echo "--- p.txt" && cat p.txt && echo "--- q.txt" && cat q.txt
-- Results through a shell command: \o |COMMAND until \o, \g |COMMAND for one
-- result. The command is the rest of the line as typed (a variable's name
-- stays as it is), its output comes before what dbxsql prints next, and one
-- that stops reading early ends the statement without a failure.
\set word piped
\o | sed 's/^/:word /'
SELECT 1 AS a;
\echo echo goes to standard output
SELECT 2 AS b;
\o
SELECT 'after o' AS back;
SELECT 'one' AS g \g |tr a-z A-Z
SELECT 'typed' AS buffer
\g | wc -l
\o |cat > p.txt
SELECT 'into p' AS p;
\o q.txt
SELECT 'a file replaces the command' AS p;
\o | head -1
SELECT generate_series(1, 100000) AS n;
SELECT 'the command has ended' AS unread;
\o
SELECT 'still here' AS after_head;
\o |cat
SELECT 3 AS c \g |cat
\o
SELECT 'no command' AS g \g |
