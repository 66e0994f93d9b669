#!/usr/bin/env bash
# dbxsql.exe under Wine against the test cluster, compared as on Linux:
#
#   dbxsql_wine_test.sh WINE_RUN DBXSQL_EXE ENV_FILE CASES_DIR
#
# Every start of a Windows program costs seconds here, so this runs only a
# few programs: a -c query as a user with a scram password (from
# PGPASSWORD), some of the Linux cases (CASES_DIR/NAME.sql and NAME.out, the
# scripted cases of tests/tools) by -f and on standard input, and the call
# without --server, which Windows answers with a message. The cases' fresh
# databases are made with psql on the Linux side.
set -uo pipefail

wine_run=$(realpath "$1") dbxsql=$(realpath "$2") cases=$(realpath "$4")
# shellcheck disable=SC1090
. "$3"
readonly address=$BWK_PGHOST:$BWK_PGPORT database=dbxsql_windows
cd "$(dirname "$dbxsql")" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/support/shell_checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/shell_checks.sh"

# Runs dbxsql.exe and prints what it printed and how it ended, as the Linux
# test does (standard output, standard error, exit status; PORT made stable).
# The Wine runner is a bash script, which warns on standard error when the
# locale that sets Wine's code page is not generated on Linux; that line is
# the runner's, not dbxsql's.
run_dbxsql() {
  local out err rc
  out=$("$wine_run" "$dbxsql" "$@" 2>"$work/stderr")
  rc=$?
  err=$(grep -v '^bash: warning: setlocale: ' "$work/stderr")
  printf '%s\n--- stderr\n%s\n--- exit %d\n' "$out" "$err" "$rc" | sed -e "s/$address/HOST:PORT/g"
}

# psql on the Linux side, as the superuser, quietly (Wine's locale need not
# exist on Linux).
as_super() {
  LC_ALL=C PGPASSWORD=$BWK_PGSUPERPASSWORD psql -X -q -h "$BWK_PGHOST" -p "$BWK_PGPORT" \
    -U "$BWK_PGSUPERUSER" -d "$BWK_PGDATABASE" -v ON_ERROR_STOP=1 \
    -c "SET client_min_messages = warning" "$@" >/dev/null
}

fresh_database() {
  as_super -c "DROP DATABASE IF EXISTS $database" -c "CREATE DATABASE $database"
}

# run_case NAME HOW: the Linux case NAME, its SQL given by -f or on stdin,
# with the arguments of its "-- args:" line, in a fresh database.
run_case() {
  local name=$1 how=$2 args=() line sql=$cases/$1.sql
  while IFS= read -r line; do
    case $line in
      "-- args: "*) eval "args+=(${line#-- args: })" ;;
      *) break ;;
    esac
  done <"$sql"
  fresh_database || {
    fail "$name: cannot make the database"
    return
  }
  local connect=(--server "$address/$database" --user "$BWK_PGSUPERUSER" "${args[@]}")
  if [[ $how == file ]]; then
    cp "$sql" "$work/$name.sql"
    actual=$(PGPASSWORD=$BWK_PGSUPERPASSWORD run_dbxsql "${connect[@]}" -f "$work/$name.sql" \
      </dev/null)
  else
    actual=$(PGPASSWORD=$BWK_PGSUPERPASSWORD run_dbxsql "${connect[@]}" <"$sql")
  fi
  compare "$name ($how)" "$(<"$cases/$name.out")" "$actual"
}

# A scram login with the password from the environment, through the DLL.
actual=$(PGPASSWORD=$BWK_PGPASSWORD run_dbxsql --server "$address/$BWK_PGDATABASE" \
  --user "$BWK_PGPASSUSER" -c "select 40+2" </dev/null)
compare "-c as $BWK_PGPASSUSER" " ?column?
----------
       42
(1 row)
--- stderr

--- exit 0" "$actual"

run_case csv file         # --csv, from a file given with -f
run_case errors stdin     # the error texts, an unknown meta command
run_case describe stdin   # the \desc meta command

# Code page 932 (Wine in a Japanese locale): the driver has the server speak
# SJIS by itself, in which ソ is 0x83 0x5C. The statement splitter reads the
# script by characters, so the two statements go as two.
printf "select E'\x83\x5c' as a;\nselect 2 as b;\n" >"$work/sjis.sql"
actual=$(LC_ALL=ja_JP.UTF-8 PGPASSWORD=$BWK_PGSUPERPASSWORD run_dbxsql --server \
  "$address/$BWK_PGDATABASE" --user "$BWK_PGSUPERUSER" --csv -f "$work/sjis.sql" </dev/null)
compare "a script in code page 932" "$(printf 'a\r\n\x83\x5c\r\nb\r\n2\r')
--- stderr

--- exit 0" "$actual"

# No throwaway server on Windows: a server must be named.
actual=$(run_dbxsql -c "select 1" </dev/null)
compare "no server named" "
--- stderr
dbxsql: name a server (--server HOST:PORT/DATABASE, -h HOST -d DATABASE, a postgresql:// URI, or PGHOST and PGDATABASE): on Windows dbxsql starts no throwaway server
Try dbxsql --help.
--- exit 2" "$actual"

as_super -c "DROP DATABASE IF EXISTS $database"
finish
