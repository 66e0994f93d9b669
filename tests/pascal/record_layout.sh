#!/usr/bin/env bash
# Compares the record layouts of include/dbxpress.h and include/dbxpress.pas
# as this build's two compilers lay them out:
#   record_layout.sh CPP_PROGRAM PASCAL_PROGRAM [EMULATOR...]
# Both programs run (through the emulator, e.g. scripts/wine-run, when one is
# given) and must print the same lines; the difference is shown otherwise.
set -euo pipefail
cpp=$1 pascal=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$@" "$cpp" | tr -d '\r' >"$work/cpp"
"$@" "$pascal" | tr -d '\r' >"$work/pascal"
# Each program must have printed every line: the records' sizes and fields.
for line in SQLResult Bool32 OptionValue TranID TSQLTimeStamp TSQLTimeStamp.Fractions TBcd TBcd.Fraction; do
  grep -q "^$line " "$work/cpp" || { echo "C++ program printed no $line" >&2; exit 1; }
done
if ! diff -u --label 'dbxpress.h (C++)' --label 'dbxpress.pas (Pascal)' "$work/cpp" "$work/pascal"; then
  echo "record_layout: the Pascal declaration's layout differs from the C++ header's" >&2
  exit 1
fi
echo "record_layout: $(wc -l <"$work/cpp") lines agree"
