#!/usr/bin/env bash
# dbxsql.exe reading from a console, not a pipe: Wine runs it in a terminal
# (tmux) and gives it a console on that terminal, so it takes its console
# paths: the password read from CONIN$ with echo off, lines read at the
# prompt, the console's Ctrl-C handler cancelling a running statement, and
# the console's code pages. Wine runs in a German UTF-8 locale, as a user's
# Windows in Germany: its console code page (850) is not its ANSI one
# (1252), in which the driver has the server speak.
#
#   dbxsql_console_wine_test.sh WINE_RUN DBXSQL_EXE ENV_FILE
#
# One Wine process (a start costs seconds). Wine's console on a terminal
# (Wine 8) neither ends a read at Ctrl-C at the prompt nor takes Ctrl-Z and
# Enter as the end of input, so those two paths of
# tools/dbxsql/shell_console_windows.cpp are not driven here. Exits 77 (skip)
# without tmux or without the de_DE.UTF-8 locale.
set -uo pipefail

command -v tmux >/dev/null || {
  echo "tmux is not installed: skipped"
  exit 77
}
locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8' || {
  echo "the de_DE.UTF-8 locale is not generated: skipped"
  exit 77
}
readonly wine_locale=de_DE.UTF-8

wine_run=$(realpath "$1") dbxsql=$(realpath "$2")
# shellcheck disable=SC1090
. "$3"
socket=dbxsql-wine-console-$$
# The whole scrollback: Wine may redraw the console.
screen_history="-S -"
# shellcheck source=tests/support/tmux_screen.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/tmux_screen.sh"
trap 'tmux_ kill-server 2>/dev/null' EXIT

# No password in the environment: dbxsql.exe asks for it at the console.
tmux_ new-session -d -s shell -x 132 -y 50 \
  "cd '$(dirname "$dbxsql")' && env -u PGPASSWORD LC_ALL=$wine_locale '$wine_run' '$dbxsql' \
     --server '$BWK_PGHOST:$BWK_PGPORT/$BWK_PGDATABASE' --user '$BWK_PGPASSUSER'; \
   echo EXITED \$?; sleep 60"

check "password prompt at the console" wait_for "^Password for user $BWK_PGPASSUSER: ?$" 90
type_line "$BWK_PGPASSWORD"
check "connected with the password" wait_for '^bwk_test=> ?$'
check "password not on the screen" bash -c "! tmux -L $socket capture-pane -p -t shell -S - |
  grep -qF -- '$BWK_PGPASSWORD'"
type_line "select current_user,"
check "continuation prompt" wait_for '^bwk_test-> ?$'
type_line "40 + 2 as answer;"
check "a statement typed over two lines" wait_for "^ $BWK_PGPASSUSER +\| +42\$"
type_line "select 'Müller' = U&'M\\00FCller' as typed, U&'M\\00FCller' as shown;"
check "a letter typed at the console reaches the server as typed" wait_for '^ true +\| Müller$'
type_line "select pg_sleep(60);"
sleep 2
tmux_ send-keys -t shell C-c
check "Ctrl-C sends a cancel request" wait_for 'Cancel request sent$'
check "Ctrl-C cancels the running statement" wait_for 'canceling statement due to user request$'
type_line "select 'still here' as alive;"
check "the session goes on after the cancel" wait_for '^ still here$'
type_line '\q'
check "\\q ends the shell" wait_for '^EXITED 0$'
tmux_ kill-server

# The console's code page is the console's: after dbxsql, a program started
# next in it finds the one it had before.
work=$(mktemp -d)
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
printf '%s\r\n' "@echo off" "chcp" \
  "\"$("$wine_run" winepath -w "$dbxsql")\" --server $BWK_PGHOST:$BWK_PGPORT/$BWK_PGDATABASE --user $BWK_PGPASSUSER -c \"select chr(252) as shown\"" \
  "chcp" "echo DONE" >"$work/code_pages.cmd"
tmux_ new-session -d -s shell -x 132 -y 50 \
  "cd '$work' && PGPASSWORD='$BWK_PGPASSWORD' LC_ALL=$wine_locale '$wine_run' cmd.exe /c code_pages.cmd; \
   sleep 60"
check "the code pages script ran" wait_for '^DONE$' 90
check "a letter the server sends shows as itself" wait_for '^ ü$'
check "the console's code page is back after dbxsql" \
  bash -c "[[ \$(tmux -L $socket capture-pane -p -t shell -S - | grep -cE ': 850\$') == 2 ]]"

finish
