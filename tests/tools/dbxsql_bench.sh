#!/usr/bin/env bash
# dbxsql beside psql on the same server: loading rows with \copy and
# writing a large result as CSV and as an aligned table. A benchmark to
# read, not a test: it checks nothing and is not run by ctest.
#
#   dbxsql_bench.sh DBXSQL ENV_FILE [ROWS]
#
# Prints, for each, the elapsed seconds and the client's CPU seconds (user
# plus system) of psql and of dbxsql, and their ratio.
set -euo pipefail

dbxsql=$1
# shellcheck disable=SC1090
source "$2"
rows=${3:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PGHOST=$BWK_PGHOST PGPORT=$BWK_PGPORT PGUSER=$BWK_PGSUPERUSER PGDATABASE=bwk_test
export PGPASSWORD=$BWK_PGSUPERPASSWORD

# run NAME COMMAND...: the command's elapsed and CPU seconds.
run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null
  read -r elapsed user system <"$work/time"
  cpu=$(echo "$user + $system" | bc)
  printf '%-28s %8.2f s elapsed %8.2f s CPU\n' "$name" "$elapsed" "$cpu"
  last_elapsed=$elapsed last_cpu=$cpu
}

psql -X -q -c "DROP TABLE IF EXISTS bench_copy" \
  -c "CREATE TABLE bench_copy (id int, name text, price numeric(10,2))" \
  -c "\\copy (SELECT g, 'name ' || g, g / 100.0 FROM generate_series(1, $rows) g) TO '$work/rows.txt'"

echo "Loading $rows rows of three columns with \\copy FROM a file:"
psql -X -q -c "TRUNCATE bench_copy"
run "psql \\copy" psql -X -q -c "\\copy bench_copy FROM '$work/rows.txt'"
psql_elapsed=$last_elapsed
psql -X -q -c "TRUNCATE bench_copy"
run "dbxsql \\copy" "$dbxsql" -c "\\copy bench_copy FROM '$work/rows.txt'"
echo "dbxsql takes $(echo "scale=2; $last_elapsed / $psql_elapsed" | bc) times psql's time"

echo "Writing $rows rows as CSV (--csv):"
query="SELECT id, name, price FROM bench_copy"
run "psql --csv" psql -X --csv -c "$query"
psql_cpu=$last_cpu
run "dbxsql --csv" "$dbxsql" --csv -c "$query"
echo "dbxsql takes $(echo "scale=2; $last_cpu / $psql_cpu" | bc) times psql's CPU"

echo "Writing $rows rows as an aligned table:"
run "psql aligned" psql -X -c "$query"
psql_cpu=$last_cpu
run "dbxsql aligned" "$dbxsql" -c "$query"
echo "dbxsql takes $(echo "scale=2; $last_cpu / $psql_cpu" | bc) times psql's CPU"

psql -X -q -c "DROP TABLE bench_copy"
