-- args: -c "select 'first' as step" -f - -c "select 'last' as step"
-- "-f -" reads standard input in its place among the -c texts.
select 'from standard input' as step;
