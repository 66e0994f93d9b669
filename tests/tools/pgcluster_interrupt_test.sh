#!/usr/bin/env bash
# tools/pgcluster under interruption: starts cut short by SIGINT or SIGTERM at
# random moments, from the first step to after the env file exists, must leave
# no server process and no file behind, by themselves when the env file was
# not written, and after `stop` in any case.
#
#   pgcluster_interrupt_test.sh PGCLUSTER [STARTS]
#
# Two whole starts are timed, and the first is checked for the bootstrap
# superuser's password: required over TCP, found in the private env and
# password files, not in the server's log. Then STARTS (default 50) starts
# are interrupted after a random delay between 0 and 1.1 times the shorter
# duration; half of the signals go to the start's whole process group, as
# Ctrl-C at a terminal does, half to the script alone, as `kill` does. Every
# root the script makes lives in a private TMPDIR, so anything left is easy
# to see: a file there, or a process that runs in it or names it.
# BWK_INTERRUPT_SEED repeats a run.
set -uo pipefail

pgcluster=$1
starts=${2:-50}
seed=${BWK_INTERRUPT_SEED:-$$}
RANDOM=$seed

work=$(mktemp -d)
# Under root the server's account must reach the roots in TMPDIR.
chmod 755 "$work"
mkdir -m 755 "$work/tmp"
export TMPDIR=$work/tmp
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/support/shell_checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/shell_checks.sh"

# What is left of the clusters: processes that run in TMPDIR or name it, and
# files in it.
leftovers() {
  local pid
  for pid in $({
    find /proc/[0-9]*/cwd -maxdepth 0 -lname "$TMPDIR/*" 2>/dev/null | cut -d/ -f3
    grep -lzF -f <(printf '%s\n' "$TMPDIR/") /proc/[0-9]*/cmdline 2>/dev/null | cut -d/ -f3
  } | sort -un); do
    echo "process $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done
  ls -A "$TMPDIR" | sed 's/^/file in TMPDIR: /'
}

# nothing_left WHAT DIR: no process, no root, and DIR gone.
nothing_left() {
  local what=$1 dir=$2 left
  left=$(leftovers)
  [[ -e $dir ]] && left+=$'\n'"left: $dir $(ls -A "$dir" | paste -sd' ')"
  if [[ -n ${left//$'\n'/} ]]; then
    fail "$what"
    sed 's/^/  /' <<<"$left"
    return 1
  fi
  pass
}

# whole_start DIR: a start left alone; its duration in whole_ms.
whole_start() {
  local begin=$EPOCHREALTIME
  if ! "$pgcluster" start "$1" >"$work/whole.log" 2>&1; then
    cat "$work/whole.log"
    fail "an uninterrupted start"
    exit 1
  fi
  whole_ms=$(((${EPOCHREALTIME/./} - ${begin/./}) / 1000))
}

# --- Two whole starts: the shorter one's duration sets the range of the
# delays (the first start may pay for cold caches); the first is checked for
# the superuser's password.
dir=$work/whole
whole_start "$dir"
first_ms=$whole_ms
# shellcheck disable=SC1091
source "$dir/env"
psql=("$BWK_PGBIN/psql" -X -w -At -h "$BWK_PGHOST" -p "$BWK_PGPORT" -d "$BWK_PGDATABASE"
  -U "$BWK_PGSUPERUSER" -c "select current_user")
expect "env file is private" test "$(stat -c %a "$dir/env")" = 600
expect "password file is private" test "$(stat -c %a "$BWK_PGPASSFILE")" = 600
expect "socket directory is private" test "$(stat -c %a "$BWK_PGSOCKETDIR")" = 700
# Passwords reach grep through a file, never its command line.
holds_line() { grep -qxF -f <(printf '%s\n' "$2") "$1"; }
lacks_text() { ! grep -qF -f <(printf '%s\n' "$2") "$1"; }
expect "password file holds the superuser's password" holds_line "$BWK_PGPASSFILE" \
  "$BWK_PGHOST:$BWK_PGPORT:*:$BWK_PGSUPERUSER:$BWK_PGSUPERPASSWORD"
out=$(env -u PGPASSWORD PGPASSFILE=/dev/null "${psql[@]}" 2>&1)
expect "superuser without a password is refused over TCP" grep -q "no password supplied" <<<"$out"
out=$(PGPASSWORD=Wrong "${psql[@]}" 2>&1)
expect "superuser with a wrong password is refused" grep -q "password authentication failed" <<<"$out"
expect "superuser logs in with the password file" \
  test "$(env -u PGPASSWORD PGPASSFILE="$BWK_PGPASSFILE" "${psql[@]}" 2>&1)" = "$BWK_PGSUPERUSER"
expect "superuser logs in with PGPASSWORD" \
  test "$(PGPASSWORD=$BWK_PGSUPERPASSWORD "${psql[@]}" 2>&1)" = "$BWK_PGSUPERUSER"
expect "password not in the server's log" lacks_text "$BWK_PGLOG" "$BWK_PGSUPERPASSWORD"
"$pgcluster" stop "$dir" >/dev/null
nothing_left "stop after a whole start" "$dir"
whole_start "$dir"
"$pgcluster" stop "$dir" >/dev/null
nothing_left "stop after the second whole start" "$dir"
((first_ms >= whole_ms)) || whole_ms=$first_ms
echo "a whole start took ${whole_ms} ms; interrupting $starts starts within $((whole_ms * 11 / 10)) ms (seed $seed)"

# --- Interrupted starts. Job control gives each start its own process group
# and leaves SIGINT to it, as a terminal's shell does.
set -m
interrupted=0 finished=0
for i in $(seq 1 "$starts"); do
  dir=$work/c$i
  delay=$(((RANDOM * 32768 + RANDOM) % (whole_ms * 11 / 10 + 1)))
  signal=$( ((RANDOM % 2)) && echo INT || echo TERM)
  target=group
  ((RANDOM % 2)) && target=script
  what="start $i ($signal to the $target after $delay ms)"
  "$pgcluster" start "$dir" >"$work/start.log" 2>&1 &
  pid=$!
  sleep "$((delay / 1000)).$(printf %03d $((delay % 1000)))"
  if [[ $target == group ]]; then
    kill -s "$signal" -- "-$pid" 2>/dev/null
  else
    kill -s "$signal" "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  rc=$?
  if [[ -f $dir/env ]]; then
    # The start got to the end (the signal came late or not at all); stop
    # must remove it.
    finished=$((finished + 1))
    "$pgcluster" stop "$dir" >/dev/null 2>&1
    nothing_left "$what, then stop" "$dir"
  elif ((rc == 0)); then
    fail "$what: succeeded without an env file"
  else
    # Cut short: the start itself must have removed everything, and a stop
    # afterwards finds nothing to do.
    interrupted=$((interrupted + 1))
    if ! nothing_left "$what, cut short (status $rc)" "$dir"; then
      sed 's/^/  | /' "$work/start.log"
      "$pgcluster" stop "$dir" >/dev/null 2>&1
    fi
  fi
done
set +m

echo "$interrupted starts cut short, $finished finished before the signal"
nothing_left "after all starts" "$work/none"
finish
