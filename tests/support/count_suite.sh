# shellcheck shell=bash
# Sourced by tests/run and tests/run_windows: counts the cases of a test
# program that runs many cases in one ctest test (a GoogleTest program, the
# Pascal host suite) from the results it writes in GoogleTest's XML shape.
#
#   count_suite XML CTEST_PASSED
#
# adds its cases to the caller's passed, failed and skipped; a program that
# failed without a failing case (it crashed, hung, or wrote no results)
# counts as one failure more.
count_suite() {
  local xml=$1 counts t f s
  if [[ ! -f $xml ]]; then
    failed=$((failed + 1))
    return
  fi
  counts=$(awk '/<testcase / { t++; open = 1; if (/result="skipped"/) s++ }
    /<failure / && open { f++; open = 0 }
    END { print t + 0, f + 0, s + 0 }' "$xml")
  read -r t f s <<<"$counts"
  passed=$((passed + t - f - s)) failed=$((failed + f)) skipped=$((skipped + s))
  if [[ $2 == 0 ]] && ((f == 0)); then failed=$((failed + 1)); fi
}
