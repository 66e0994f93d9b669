#!/usr/bin/env bash
# dbxsql.exe reading from a console, not a pipe: Wine runs it in a terminal
# (tmux) and gives it a console on that terminal, so it takes its console
# paths: the password read from CONIN$ with echo off, lines edited at the
# prompt (the cursor keys, Ctrl-C and Ctrl-D there, and Up through a history
# kept from one run to the next), the console's Ctrl-C handler cancelling a
# running statement, and the console's code pages. Wine runs in a German UTF-8 locale, as a user's
# Windows in Germany: its console code page (850) is not its ANSI one
# (1252), in which the driver has the server speak.
#
#   dbxsql_console_wine_test.sh WINE_RUN DBXSQL_EXE ENV_FILE
#
# Wine's console on a terminal (Wine 8) passes no Ctrl-Z to a program, so
# Ctrl-D stands for both here. Where input or output is no console,
# dbxsql.exe reads lines as text: the scripted test (dbxsql_wine_test.sh)
# drives that path. Exits 77 (skip) without tmux or without the de_DE.UTF-8
# locale.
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
# Whether a pattern is on the screen (with its scrollback) COUNT times.
screen_count() { [[ $(screen | grep -cE -- "$1") == "$2" ]]; }
wait_until() {
  for _ in $(seq 1 50); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
# The history file goes to a folder of the test's own.
history_unix=$(mktemp -d)
history_file=$("$wine_run" winepath -w "$history_unix" 2>/dev/null)\\history
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$history_unix"' EXIT

# No password in the environment: dbxsql.exe asks for it at the console.
tmux_ new-session -d -s shell -x 132 -y 50 \
  "cd '$(dirname "$dbxsql")' && env -u PGPASSWORD DBXSQL_HISTORY='$history_file' LC_ALL=$wine_locale \
     '$wine_run' '$dbxsql' \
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
# The shell's own line editing: a letter put in the middle of the line.
type_text "select 'abd' as edited;"
for _ in $(seq 1 13); do tmux_ send-keys -t shell Left; done
type_text "c"
tmux_ send-keys -t shell Enter
check "Left moves the cursor back through the line" wait_for '^ abcd$'
# Ctrl-C at the prompt drops what was typed.
type_text "select 'dropped' as gone"
tmux_ send-keys -t shell C-c
check "Ctrl-C at the prompt marks the line abandoned" wait_for "as gone\^C$"
type_line "select 'after ' || 'the interrupt' as kept;"
check "the next statement runs alone" wait_for '^ after the interrupt$'
check "the abandoned text never ran" bash -c "! tmux -L $socket capture-pane -p -t shell -S - |
  grep -q '^ dropped'"
# Tab completes a keyword, and lists the matches where they part.
type_text "sel"
tmux_ send-keys -t shell Tab
type_line "7 as tabbed;"
check "Tab completes a keyword" wait_for '^bwk_test=> select 7 as tabbed;$'
type_text '\co'
tmux_ send-keys -t shell Tab
check "Tab lists the matches below the line" wait_for '\\commit +\\conninfo +\\copy'
tmux_ send-keys -t shell Escape
type_line "select 'after ' || 'the interrupt' as kept;"
# Up brings the last statement back.
tmux_ send-keys -t shell Up
tmux_ send-keys -t shell Enter
check "Up brings the last statement back" wait_until screen_count '^ after the interrupt$' 3
type_line '\q'
check "\\q ends the shell" wait_for '^EXITED 0$'
tmux_ kill-server
check "the history file holds the statements" \
  grep -qxF "select 'after ' || 'the interrupt' as kept;" "$history_unix/history"

# The history outlives the run: a second run finds the first one's
# statements behind Up, and Ctrl-D on an empty line ends it.
tmux_ new-session -d -s shell -x 132 -y 50 \
  "cd '$(dirname "$dbxsql")' && PGPASSWORD='$BWK_PGPASSWORD' DBXSQL_HISTORY='$history_file' \
     LC_ALL=$wine_locale '$wine_run' '$dbxsql' \
     --server '$BWK_PGHOST:$BWK_PGPORT/$BWK_PGDATABASE' --user '$BWK_PGPASSUSER'; \
   echo EXITED \$?; sleep 60"
check "connected again" wait_for '^bwk_test=> ?$' 90
tmux_ send-keys -t shell Up Up
check "Up reaches a statement of the run before" \
  wait_for "^bwk_test=> select 'after ' \|\| 'the interrupt' as kept;$"
tmux_ send-keys -t shell Enter
check "the statement brought back runs" wait_for '^ after the interrupt$'
tmux_ send-keys -t shell C-d
check "Ctrl-D on an empty line ends the shell" wait_for '^EXITED 0$'
tmux_ kill-server

# The console's code page is the console's: after dbxsql, a program started
# next in it finds the one it had before.
work=$(mktemp -d)
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work" "$history_unix"' EXIT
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
