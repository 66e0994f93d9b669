#!/usr/bin/env bash
# Puts a run's figures into the benchmark page: everything between the
# lines "<!-- bench/run: begin -->" and "<!-- bench/run: end -->" of PAGE is
# replaced by the targets (met, or missed by how much), the tables of the
# run, and the per-getter tables with client libraries 15 and 18.
#
#   bench/publish.sh RESULTS_DIR PAGE
set -euo pipefail

results=$1 page=$2
begin='<!-- bench/run: begin -->' end='<!-- bench/run: end -->'
if ! grep -qxF "$begin" "$page" || ! grep -qxF "$end" "$page"; then
  echo "publish: $page has no lines $begin and $end" >&2
  exit 1
fi

block=$(mktemp)
trap 'rm -f "$block"' EXIT
{
  echo "$begin"
  echo
  head -n 2 "$results/table.md"
  echo
  echo "#### Targets"
  echo
  cat "$results/targets.md"
  echo
  echo "#### Every figure of the run"
  echo
  tail -n +3 "$results/table.md"
  for lib in 15 18; do
    file=$results/getters.md
    [[ $lib == 18 ]] && file=$results/getters18.md
    [[ -s $file ]] || continue
    echo
    echo "#### The mixed table and each getter, client library $lib (instructions, callgrind)"
    echo
    cat "$file"
  done
  echo
  echo "$end"
} >"$block"

awk -v begin="$begin" -v end="$end" -v block="$block" '
  $0 == begin { while ((getline line < block) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0; next }
  !skipping' "$page" >"$page.new"
mv "$page.new" "$page"
echo "bench: figures written into $page"
