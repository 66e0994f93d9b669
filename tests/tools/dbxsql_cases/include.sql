-- args: -v from=dash-f -v cases_dir="$cases" -f "$cases/include/outer.sql" -f - --continue-on-error
-- filter: sed "s|$cases|CASES|g"
-- \ir reads relative to the script that runs it, \i relative to the working
-- directory (or as given); standard input comes after the -f script.
\set from stdin
\i :cases_dir/include/inner.sql
\ir no_such_file.sql
\i
