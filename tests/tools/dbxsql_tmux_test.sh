#!/usr/bin/env bash
# dbxsql's interactive shell in a real terminal: tmux runs it, send-keys
# types, capture-pane reads the screen.
#
#   dbxsql_tmux_test.sh DBXSQL ENV_FILE
#
# First the README's way in, the throwaway sample server: the prompt (with
# "#" for the superuser), \?, a statement over two lines, a meta command,
# Ctrl-C on a half-typed statement, history (a statement of two lines as one
# entry), Tab completion (by where the cursor is), \copy's rows typed at the
# prompt, the pager (for a result and a listing), Ctrl-C during a statement
# (cancelled, the shell goes on) and on an empty prompt (nothing happens), a value cut to the screen's
# width, an endless result streamed and stopped by Ctrl-C, \q, and the server
# gone afterwards. Then a password
# asked at the terminal, which must not show on the screen. Exits 77 (skip)
# without tmux.
set -uo pipefail

command -v tmux >/dev/null || {
  echo "tmux is not installed: skipped"
  exit 77
}

dbxsql=$1
declare -A given
keys=(BWK_PGHOST BWK_PGPORT BWK_PGPASSUSER BWK_PGPASSWORD)
for key in "${keys[@]}"; do given[$key]=${!key-}; done
# shellcheck disable=SC1090
source "$2"
for key in "${keys[@]}"; do [[ -z ${given[$key]} ]] || printf -v "$key" %s "${given[$key]}"; done

work=$(mktemp -d)
chmod 755 "$work"  # under root the server's account must reach TMPDIR
mkdir -m 755 "$work/tmp"
socket=dbxsql-test-$$
# shellcheck source=tests/support/tmux_screen.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/tmux_screen.sh"
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT

start() {
  tmux_ new-session -d -s shell -x 132 -y 50 \
    "cd $work && env -u PAGER HOME=$work TMPDIR=$work/tmp $* ; echo EXITED \$?; sleep 60"
}

# --- The sample server, as the README's run command opens it.
start "$dbxsql"
check "prompt of the sample database" wait_for '^sample=# ?$'
type_line '\?'
check "\\? lists the meta commands" wait_for '\\export ROW COLUMN FILE'
tmux_ send-keys -t shell C-l
type_line "select name, joined"
check "continuation prompt" wait_for '^sample-# ?$'
type_line "from customers order by id;"
check "query result" wait_for '^ Ada Lovelace +\| 2021-03-14$'
check "row count" wait_for '^\(3 rows\)$'
type_line '\di orders'
check "meta command" wait_for 'orders_customer_placed_idx'
tmux_ send-keys -t shell C-l
type_text "select half typed"
tmux_ send-keys -t shell C-c
check "Ctrl-C abandons the line" wait_for '^sample=# select half typed\^C$'
check "Ctrl-C gives a fresh prompt" wait_for '^sample=# ?$'
# The statement of two lines is one entry of the history.
tmux_ send-keys -t shell C-l Up Up
check "history keeps a statement of two lines whole" wait_for '^sample=# select name, joined$'
check "its second line comes along" wait_for '^from customers order by id;$'
tmux_ send-keys -t shell C-u
type_line "select pg_sleep(60);"
sleep 1
tmux_ send-keys -t shell C-c
check "Ctrl-C sends a cancel request" wait_for 'Cancel request sent$'
check "Ctrl-C cancels the running statement" \
  wait_for '^ERROR:  canceling statement due to user request$'
tmux_ send-keys -t shell C-l
check "the shell goes on after a cancel" wait_for '^sample=# ?$'
tmux_ send-keys -t shell C-c
check "Ctrl-C on an empty prompt does not quit" wait_for '^sample=# \^C$'
type_line "select 'still here' as alive;"
check "the session goes on after Ctrl-C" wait_for '^ still here$'
# Tab completes keywords (in the case typed), names the driver's metadata
# calls give, and meta commands.
tmux_ send-keys -t shell C-l
type_text "sel"
tmux_ send-keys -t shell Tab
check "Tab completes a keyword in the case typed" wait_for '^sample=# select ?$'
type_text "count(*) as n from docu"
tmux_ send-keys -t shell Tab
check "Tab completes a table name" wait_for '^sample=# select count\(\*\) as n from documents ?$'
type_line ";"
check "the completed statement runs" wait_for '^ +2$'
# Where the cursor is tells what completes: after FROM the tables and
# views alone, after "ALIAS." the columns of its table, in a select list
# the columns of the tables the statement names (its FROM after the
# cursor), in \d a relation, in \c a database.
tmux_ send-keys -t shell C-l
type_text "select * from c"
tmux_ send-keys -t shell Tab
check "after FROM Tab completes tables and views only" wait_for '^sample=# select \* from customer$'
tmux_ send-keys -t shell C-u
type_text "select * from orders o where o.to"
tmux_ send-keys -t shell Tab
check "after ALIAS. Tab completes its table's columns" \
  wait_for '^sample=# select \* from orders o where o\.total ?$'
tmux_ send-keys -t shell C-u
type_text "select co from customers"
tmux_ send-keys -t shell Left Left Left Left Left Left Left Left Left Left Left Left Left Left Left
tmux_ send-keys -t shell Tab
check "in a select list Tab completes the named tables' columns" \
  wait_for '^sample=# select country +from customers$'
tmux_ send-keys -t shell End C-u
type_text '\d o'
tmux_ send-keys -t shell Tab
check "after \\d Tab completes a relation" wait_for '^sample=# \\d orders ?$'
tmux_ send-keys -t shell C-u
type_text '\c sa'
tmux_ send-keys -t shell Tab
check "after \\c Tab completes a database" wait_for '^sample=# \\c sample ?$'
tmux_ send-keys -t shell C-u
tmux_ send-keys -t shell C-l
type_text '\tim'
tmux_ send-keys -t shell Tab
check "Tab completes a meta command" wait_for '^sample=# \\timing ?$'
tmux_ send-keys -t shell C-u
# \copy FROM STDIN at the terminal: the rows follow at the ">>" prompt.
type_line "create temp table pasted (n int, t text);"
type_line '\copy pasted from stdin csv'
check "\\copy asks for the rows" wait_for '^End with a backslash and a period on a line by itself'
type_line "1,one"
type_line "2,two"
type_line '\.'
check "\\copy loads the rows typed" wait_for '^COPY 2$'
# A result taller than the screen goes through the pager (by default
# less -SFX); q ends it and the shell goes on. \pset pager off prints it all.
tmux_ send-keys -t shell C-l
type_line "select g from generate_series(1, 200) g;"
check "a long result goes through the pager" wait_for '^:$'
tmux_ send-keys -t shell q
check "the shell goes on after the pager" wait_for '^sample=# ?$'
# A meta command's listing taller than the screen goes there too.
tmux_ send-keys -t shell C-l
type_line '\dtS'
check "a long listing goes through the pager" wait_for '^:$'
tmux_ send-keys -t shell q
check "the shell goes on after the listing's pager" wait_for '^sample=# ?$'
type_line '\pset pager off'
tmux_ send-keys -t shell C-l
type_line "select g from generate_series(1, 200) g;"
check "without the pager the rows reach the screen" wait_for '^\(200 rows\)$'
# (It stays off: the rows below stream to the screen.)
tmux_ send-keys -t shell C-l
type_line "select repeat('x', 300) as wide;"
check "a value wider than the terminal is cut with a marker" wait_for '^ x{128}\.\.\.$'
# Rows without end come as they are made; Ctrl-C stops them.
tmux_ send-keys -t shell C-l
type_line "with recursive r(n) as (select 1 union all select n + 1 from r) select n from r;"
check "an endless result streams" wait_for '^ +[0-9]{4,}$'
tmux_ send-keys -t shell C-c
check "Ctrl-C ends a streaming result" wait_for 'canceled after [0-9]+ rows$'
check "the shell goes on after the streamed rows" wait_for '^sample=# ?$'
type_line '\q'
check "\\q ends the shell" wait_for '^EXITED 0$'
for _ in $(seq 1 50); do
  [[ -z $(ls -A "$work/tmp") ]] && break
  sleep 0.2
done
check "sample server removed" test -z "$(ls -A "$work/tmp")"
check "history file written, a statement's lines in one entry" \
  grep -qx $'select name, joined\x01from customers order by id;' "$work/.dbxsql_history"
tmux_ kill-session -t shell

# --- A password typed at the terminal.
start env -u PGPASSWORD "$dbxsql" --server "$BWK_PGHOST:$BWK_PGPORT/bwk_test" \
  --user "$BWK_PGPASSUSER"
check "password prompt" wait_for "^Password for user $BWK_PGPASSUSER: ?$"
type_line "$BWK_PGPASSWORD"
check "connected with the password" wait_for '^bwk_test=> ?$'
type_line "select current_user;"
check "query as that user" wait_for "^ $BWK_PGPASSUSER\$"
check "password not on the screen" bash -c "! tmux -L $socket capture-pane -p -t shell -S - | grep -qF -- '$BWK_PGPASSWORD'"
tmux_ send-keys -t shell C-d
check "Ctrl-D ends the shell" wait_for '^EXITED 0$'

finish
