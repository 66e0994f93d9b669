# The tally of a shell test: each check passes or fails, a failure prints
# its name (and what tells why), and the test ends with `finish`, whose
# status is the test's. Sourced.
# shellcheck shell=bash

passed=0 failed=0

pass() { passed=$((passed + 1)); }

fail() {
  failed=$((failed + 1))
  echo "FAILED: $*"
}

# expect NAME COMMAND...: the command must succeed.
expect() {
  local name=$1
  shift
  if "$@"; then pass; else fail "$name"; fi
}

# compare NAME EXPECTED ACTUAL: the two texts must be the same; a failure
# shows their difference.
compare() {
  local difference
  if difference=$(diff -u <(printf '%s\n' "$2") <(printf '%s\n' "$3")); then
    pass
  else
    fail "$1"
    printf '%s\n' "$difference"
  fi
}

# The tally; the status is the test's.
finish() {
  echo "$passed passed, $failed failed"
  ((failed == 0))
}
