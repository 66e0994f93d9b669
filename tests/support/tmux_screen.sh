# Driving a program in a terminal for the shell tests: tmux runs it in a
# session named "shell", send-keys types, capture-pane reads the screen.
# Sourced by a test, which sets `socket` (the tmux server's name) and may set
# `screen_history` (extra capture-pane arguments, such as "-S -" for the
# scrollback) first. The checks count in shell_checks.sh's tally.
# shellcheck shell=bash

# shellcheck source=tests/support/shell_checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/shell_checks.sh"

# shellcheck disable=SC2154 # socket: set by the sourcing test
tmux_() { tmux -L "$socket" "$@"; }

# The screen as text (capture-pane drops blanks at the end of lines).
screen() {
  # shellcheck disable=SC2086
  tmux_ capture-pane -p -t shell ${screen_history-}
}

# Waits up to SECONDS (default 30) for the screen to match an extended
# regular expression.
wait_for() {
  local rounds=$((${2:-30} * 5))
  for _ in $(seq 1 "$rounds"); do
    screen | grep -Eq -- "$1" && return 0
    sleep 0.2
  done
  return 1
}

# Runs a check, counts it, and shows the screen when it fails.
check() {
  local name=$1
  shift
  if "$@"; then
    pass
  else
    fail "$name"
    screen | sed 's/^/  | /'
  fi
}

# Types text literally (tmux would take a trailing ";" as its own separator).
type_text() {
  local text=$1
  [[ $text == *\; ]] && text="${text%;}\\;"
  tmux_ send-keys -t shell -l "$text"
}

type_line() {
  type_text "$1"
  tmux_ send-keys -t shell Enter
}
