#!/usr/bin/env bash
# dbxsql in scripted mode, as a user runs it, against the test cluster.
#
#   dbxsql_test.sh DBXSQL ENV_FILE
#
# Each dbxsql_cases/NAME.sql is fed to dbxsql on standard input, in a fresh
# database, and everything dbxsql prints (standard output, then standard
# error, then the exit status) is compared with dbxsql_cases/NAME.out. A case
# may start with these lines:
#   -- args: ARGS       more arguments for dbxsql (shell words)
#   -- filter: COMMAND  a shell command the output goes through before the
#                       comparison (it runs in the case's working directory)
# The server's port and the length of a timing are replaced by PORT and N.
# Set BWK_UPDATE_EXPECTED=1 to write the .out files instead of comparing.
#
# Then the checks that need the environment: passwords, and the throwaway
# sample server.
set -uo pipefail

dbxsql=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cases=$here/dbxsql_cases

# Variables of the environment override the env file, as in the other tests.
declare -A given
keys=(BWK_PGHOST BWK_PGPORT BWK_PGSUPERUSER BWK_PGSUPERPASSWORD BWK_PGPASSUSER BWK_PGPASSWORD)
for key in "${keys[@]}"; do given[$key]=${!key-}; done
# shellcheck disable=SC1090
source "$2"
for key in "${keys[@]}"; do [[ -z ${given[$key]} ]] || printf -v "$key" %s "${given[$key]}"; done

# Nothing of the caller's environment may name a server: without one the
# checks below expect the throwaway server.
unset PGHOST PGHOSTADDR PGPORT PGDATABASE PGUSER

readonly database=dbxsql_cases
readonly address=$BWK_PGHOST:$BWK_PGPORT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/support/shell_checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/shell_checks.sh"

as_super() {
  PGPASSWORD=$BWK_PGSUPERPASSWORD "$dbxsql" --server "$address/$1" --user "$BWK_PGSUPERUSER" \
    "${@:2}"
}

fresh_database() {
  as_super bwk_test -c "DROP DATABASE IF EXISTS $database" -c "CREATE DATABASE $database" \
    >/dev/null 2>&1
}

# Runs dbxsql and prints what it printed and how it ended, made stable.
run_dbxsql() {
  local out err rc
  out=$("$dbxsql" "$@" 2>"$work/stderr")
  rc=$?
  err=$(<"$work/stderr")
  printf '%s\n--- stderr\n%s\n--- exit %d\n' "$out" "$err" "$rc" |
    sed -e "s/$BWK_PGHOST:$BWK_PGPORT/HOST:PORT/g" -e 's/Time: [0-9.]* ms/Time: N ms/g'
}

run_case() {
  local sql=$1 name args=() filter=cat actual dir
  name=$(basename "$sql" .sql)
  local line
  while IFS= read -r line; do
    case $line in
      "-- args: "*) eval "args+=(${line#-- args: })" ;;
      "-- filter: "*) filter=${line#-- filter: } ;;
      *) break ;;
    esac
  done <"$sql"
  fresh_database || {
    fail "$name: cannot make the database"
    return
  }
  dir=$work/$name
  mkdir -p "$dir"
  actual=$(cd "$dir" && PGPASSWORD=$BWK_PGSUPERPASSWORD run_dbxsql --server "$address/$database" \
    --user "$BWK_PGSUPERUSER" "${args[@]}" <"$sql" | (cd "$dir" && eval "$filter"))
  if [[ ${BWK_UPDATE_EXPECTED:-} == 1 ]]; then
    printf '%s\n' "$actual" >"$cases/$name.out"
    pass
  else
    compare "$name" "$(<"$cases/$name.out")" "$actual"
  fi
}

for sql in "$cases"/*.sql; do run_case "$sql"; done

# Passwords: from PGPASSWORD, never echoed; a wrong one ends the session with
# the driver's message and exit status 2, and appears in no output.
out=$(PGPASSWORD=$BWK_PGPASSWORD "$dbxsql" --server "$address/bwk_test" --user "$BWK_PGPASSUSER" \
  -c "select current_user" </dev/null 2>&1)
expect "right password connects" test "$out" = " current_user
--------------
 $BWK_PGPASSUSER
(1 row)"
expect "right password is not shown" test "${out/$BWK_PGPASSWORD/}" = "$out"

wrong=Wrong-$BWK_PGPASSWORD
out=$(PGPASSWORD=$wrong "$dbxsql" --server "$address/bwk_test" --user "$BWK_PGPASSUSER" \
  -c "select 1" </dev/null 2>&1)
rc=$?
expect "wrong password exits 2" test "$rc" = 2
expect "wrong password gives the driver's message" \
  grep -q '^dbxsql: Could not connect to the database server \[.*password authentication failed.*\]\.$' \
  <<<"$out"
expect "wrong password is not shown" test "${out/$wrong/}" = "$out"

# No terminal and no PGPASSWORD: no prompt, the server's refusal.
out=$(env -u PGPASSWORD "$dbxsql" --server "$address/bwk_test" --user "$BWK_PGPASSUSER" \
  -c "select 1" </dev/null 2>&1)
rc=$?
expect "missing password exits 2" test "$rc" = 2
expect "missing password says so" grep -q 'no password supplied' <<<"$out"

# The throwaway server: the sample database is there, and everything the
# server left in TMPDIR is gone when dbxsql has exited. (Under root the
# server's account must reach TMPDIR.)
mkdir -p "$work/tmp"
chmod 755 "$work" "$work/tmp"
out=$(TMPDIR=$work/tmp "$dbxsql" --csv -c "select count(*) from all_types" \
  -c "select title from documents where body is not null" </dev/null 2>"$work/stderr")
expect "sample database loaded" test "$out" = $'count\r\n3\r\ntitle\r\nNotes on the Analytical Engine\r'
expect "the throwaway server is announced on standard error" \
  grep -q '^dbxsql: no server named .*starting a throwaway PostgreSQL server' "$work/stderr"
expect "sample server removed" test -z "$(ls -A "$work/tmp")"

# The same when dbxsql is killed in the middle of a statement.
TMPDIR=$work/tmp "$dbxsql" -c "select pg_sleep(30)" </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  [[ -n $(ls -A "$work/tmp") && -n $(ls "$work"/tmp/dbxsql.*/env 2>/dev/null) ]] && break
  sleep 0.2
done
sleep 1
kill -TERM "$pid"
wait "$pid"
for _ in $(seq 1 50); do
  [[ -z $(ls -A "$work/tmp") ]] && break
  sleep 0.2
done
expect "sample server removed after SIGTERM" test -z "$(ls -A "$work/tmp")"

# And when dbxsql is killed (SIGKILL, nothing to catch) while the server is
# still starting: the guardian interrupts the start, waits for it and removes
# what it made. Nothing may be left: no file in TMPDIR, no process running in
# it or naming it. The first kill comes as soon as the start script runs,
# before it has recorded anything; the others a few seconds into the start.
left_in_tmp() {
  ls -A "$work/tmp"
  find /proc/[0-9]*/cwd -maxdepth 0 -lname "$work/tmp/*" 2>/dev/null
  grep -lzF -f <(printf '%s\n' "$work/tmp/") /proc/[0-9]*/cmdline 2>/dev/null
}
start_script_runs() {
  for _ in $(seq 1 1000); do
    grep -qzF -f <(printf '%s\n' "$work/tmp/dbxsql.") /proc/[0-9]*/cmdline 2>/dev/null && return 0
    sleep 0.01
  done
  return 1
}
for moment in first-step 1 2 3; do
  TMPDIR=$work/tmp "$dbxsql" -c "select 1" </dev/null >/dev/null 2>&1 &
  pid=$!
  if [[ $moment == first-step ]]; then start_script_runs; else sleep "$moment"; fi
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  for _ in $(seq 1 150); do
    [[ -z $(left_in_tmp) ]] && break
    sleep 0.2
  done
  expect "sample server removed after SIGKILL at the start's $moment" test -z "$(left_in_tmp)"
done

# Command-line mistakes.
"$dbxsql" --no-such-option >/dev/null 2>&1
expect "bad option exits 2" test $? = 2
out=$("$dbxsql" --driver "$work/missing.so" -c "select 1" 2>&1)
rc=$?
expect "missing driver exits 2" test "$rc" = 2
expect "missing driver says so" grep -q "cannot load the driver $work/missing.so" <<<"$out"

# Server names: a host and port without a database is refused with the
# forms; an IPv6 address in brackets reaches the client library without them
# (the cluster listens on 127.0.0.1 only, so that connection is refused).
out=$("$dbxsql" --server "$address" -c "select 1" 2>&1)
rc=$?
expect "host:port without a database exits 2" test "$rc" = 2
expect "host:port without a database shows the form" \
  grep -q "^dbxsql: --server $address names no database (add /DATABASE); the forms are HOST:PORT/DATABASE" \
  <<<"$out"
expect "--help lists the forms" grep -q '\[IPV6\]:PORT/DATABASE' <<<"$("$dbxsql" --help)"
out=$("$dbxsql" --server "[::1]:$BWK_PGPORT/bwk_test" -c "select 1" </dev/null 2>&1)
expect "an IPv6 address in brackets reaches the client library" \
  grep -q "\"::1\", port $BWK_PGPORT failed" <<<"$out"

# The keyword part goes to the driver: a value with a "/" and an escaped "&"
# reaches the server, \conninfo names the server without it, and a keyword
# the client library does not know is refused by name.
out=$(as_super "bwk_test?application_name=dbxsql/a%26b&connect_timeout=9" \
  -c "select current_setting('application_name') as a" -c '\conninfo' 2>&1)
compare "keywords reach the client library" "     a
------------
 dbxsql/a&b
(1 row)
Database \"bwk_test\" on $address as user \"$BWK_PGSUPERUSER\"." "$out"
out=$(as_super "bwk_test?sslmod=require" -c "select 1" 2>&1)
rc=$?
expect "an unknown keyword exits 2" test "$rc" = 2
expect "an unknown keyword is named" grep -qF \
  "dbxsql: Could not connect to the database server [The client library knows no connection keyword [sslmod]]." \
  <<<"$out"
out=$("$dbxsql" --server "$address?sslmode=disable" -c "select 1" 2>&1)
expect "host:port and keywords without a database shows the form" \
  grep -q "^dbxsql: --server $address?sslmode=disable names no database (add /DATABASE)" <<<"$out"

# Where it connects, as psql: the PG variables, -h/-p/-d/-U, DBNAME and
# USERNAME after the options, a URI and a connection string (whose settings
# win over -h and -U); none of them starts a throwaway server or says so.
who="select current_database() as db, current_user as who, current_setting('application_name') as app"
who_prefix=$'db,who,app\r\nbwk_test,'"$BWK_PGSUPERUSER"
expected_who=$who_prefix$',""\r'
export PGPASSWORD=$BWK_PGSUPERPASSWORD
run_where() { "$@" --csv -c "$who" </dev/null 2>"$work/stderr"; }
out=$(PGHOST=$BWK_PGHOST PGPORT=$BWK_PGPORT PGDATABASE=bwk_test PGUSER=$BWK_PGSUPERUSER \
  run_where "$dbxsql")
compare "PGHOST, PGPORT, PGDATABASE and PGUSER choose the server" "$expected_who" "$out"
expect "no throwaway server with the PG variables" test ! -s "$work/stderr"
out=$(PGHOSTADDR=$BWK_PGHOST PGPORT=$BWK_PGPORT PGDATABASE=bwk_test PGUSER=$BWK_PGSUPERUSER \
  run_where "$dbxsql")
compare "PGHOSTADDR alone is the host" "$expected_who" "$out"
out=$(PGHOST=nowhere.invalid PGPORT=1 PGUSER=nobody \
  run_where "$dbxsql" -h "$BWK_PGHOST" -p "$BWK_PGPORT" -U "$BWK_PGSUPERUSER" bwk_test)
compare "-h, -p, -U and DBNAME win over the variables" "$expected_who" "$out"
out=$(run_where "$dbxsql" -h "$BWK_PGHOST" -p "$BWK_PGPORT" bwk_test "$BWK_PGSUPERUSER")
compare "DBNAME USERNAME after the options" "$expected_who" "$out"
out=$(env -u PGPASSWORD "$dbxsql" --csv -c "$who" -h nowhere.invalid -U nobody \
  -d "postgresql://$BWK_PGSUPERUSER:$BWK_PGSUPERPASSWORD@$BWK_PGHOST:$BWK_PGPORT/bwk_test?application_name=a%26b" \
  </dev/null 2>&1)
compare "a URI with its password, winning over -h and -U" \
  "$who_prefix,a&b"$'\r' "$out"
out=$(run_where "$dbxsql" --server "host=$BWK_PGHOST port=$BWK_PGPORT dbname='bwk_test' user=$BWK_PGSUPERUSER application_name='x y'")
compare "a connection string" "$who_prefix,x y"$'\r' "$out"
out=$("$dbxsql" -d "host=$BWK_PGHOST dbname='bwk_test" -c "select 1" </dev/null 2>&1)
rc=$?
expect "a broken connection string exits 2" test "$rc" = 2
expect "a broken connection string says why" grep -q "unterminated quoted string" <<<"$out"
expect "-? prints the help" grep -q '^Usage: dbxsql \[OPTION\]... \[DBNAME \[USERNAME\]\]' \
  <<<"$("$dbxsql" -? 2>&1)"
unset PGPASSWORD

# Files that cannot be read or written: the system's reason.
out=$(as_super bwk_test -f "$work/missing.sql" 2>&1)
expect "unreadable script gives the reason" \
  test "$out" = "cannot read $work/missing.sql: No such file or directory"
out=$(as_super bwk_test -c "select 'x'::bytea as b" -c "\\export 1 b $work" 2>&1)
expect "unwritable file gives the reason" grep -q "cannot write $work: Is a directory" <<<"$out"

# The terminal's encoding: in a LATIN1 database, text typed in a UTF-8
# locale arrives as the characters typed, unless PGCLIENTENCODING says
# otherwise; wide characters line up by their screen width.
as_super bwk_test -c "DROP DATABASE IF EXISTS dbxsql_latin1" \
  -c "CREATE DATABASE dbxsql_latin1 ENCODING 'LATIN1' TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'" \
  >/dev/null 2>&1
word=$'h\xc3\xa9llo'  # the e with an acute accent in UTF-8
out=$(LC_ALL=C.UTF-8 as_super dbxsql_latin1 --csv -c "select length('$word') as n, '$word' as word" 2>&1)
expect "a UTF-8 locale sends UTF-8 to a LATIN1 database" test "$out" = $'n,word\r\n5,'"$word"$'\r'
out=$(LC_ALL=C.UTF-8 PGCLIENTENCODING=LATIN1 as_super dbxsql_latin1 --csv -c "show client_encoding" 2>&1)
expect "PGCLIENTENCODING wins over the locale" test "$out" = $'client_encoding\r\nLATIN1\r'
as_super bwk_test -c "DROP DATABASE IF EXISTS dbxsql_latin1" >/dev/null 2>&1
wide=$'\xe6\xbc\xa2\xe5\xad\x97'  # two CJK ideographs, two columns each
out=$(LC_ALL=C.UTF-8 as_super bwk_test -c "select '$wide' as w, 1 as n union all select 'abc', 22" 2>&1)
expect "wide characters line up" test "$out" = "  w   | n
------+----
 $wide |  1
 abc  | 22
(2 rows)"

# Results are streamed: a million rows pass through in a few megabytes, as
# CSV and as an aligned table (the peak resident size as /usr/bin/time reads
# it from the kernel). Holding the rows took over 800 MB. Under the
# sanitizers memory is theirs to spend, so only the rows are checked there.
rows=1000000
query="select g, repeat('x', 40) as pad from generate_series(1, $rows) g"
limit_kb=$((64 * 1024))
for format in csv table; do
  # CSV: a header and the rows; a table: header, rule, rows and the count.
  args=(--csv) expected_lines=$((rows + 1))
  [[ $format == table ]] && args=() expected_lines=$((rows + 3))
  lines=$(PGPASSWORD=$BWK_PGSUPERPASSWORD /usr/bin/time -f %M -o "$work/peak" "$dbxsql" \
    --server "$address/bwk_test" --user "$BWK_PGSUPERUSER" "${args[@]}" -c "$query" | wc -l)
  peak_kb=$(tail -n 1 "$work/peak")
  echo "$format: $rows rows streamed, peak resident size $peak_kb kB"
  expect "$format: every streamed row printed" test "$lines" = "$expected_lines"
  if [[ -z ${BWK_SANITIZED-} ]]; then
    expect "$format: $rows rows peak at ${peak_kb} kB, under $limit_kb kB" test "$peak_kb" -lt "$limit_kb"
  fi
done

as_super bwk_test -c "DROP DATABASE IF EXISTS $database" >/dev/null 2>&1
finish
