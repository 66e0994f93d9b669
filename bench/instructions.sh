#!/usr/bin/env bash
# Instructions per unit of work, per client and per library, counted with
# callgrind in the benchmark process (the server's work is not in it): per
# row of a bulk read, per point query, and per getColumns and getIndices call. Each client runs the work twice
# in separate processes, at a low and a high count; the difference divided
# by the difference in counts leaves out what a run costs once (loading,
# connecting, warming up).
#
#   bench/instructions.sh BWK_BENCH ROWS POINT_QUERIES OUT_DIR
#
# Reads ROWS/2 and ROWS rows, and runs POINT_QUERIES/2 and POINT_QUERIES
# point queries (a twentieth of them for the public workloads but
# one-plus-one, a tenth for getColumns and getIndices). Prints one line per work and
# client: work (bulk, point, point-param, columns, indices or public-NAME),
# mode, then instructions per unit in the driver's library, libpq, the C and
# C++ runtime, the ODBC libraries, the host program itself, and the total
# over every library (the dynamic loader and the like included). Then, for
# the driver, one line per interface method: "method WORK COUNT NAME".
set -euo pipefail

bench=$1 rows=$2 queries=$3 out=$4
mkdir -p "$out"

# Total Ir per library group of one callgrind profile, as "group count" lines.
per_library() {
  callgrind_annotate --inclusive=no --threshold=100 "$1" |
    awk '
      /\[.*\]$/ {
        ir = $1; gsub(",", "", ir)
        object = $NF
        group = "other"
        if (object ~ /libdbexpbwk/) group = "driver"
        else if (object ~ /libpq\.so/) group = "libpq"
        else if (object ~ /libc\.so|libstdc\+\+|libm\.so|libgcc/) group = "runtime"
        else if (object ~ /odbc/) group = "odbc"
        else if (object ~ /bwk_bench/) group = "host"
        sum[group] += ir
      }
      END { for (g in sum) print g, sum[g] }'
}

# Profiles one run: COMMAND MODE COUNT.
profile() {
  local file=$out/callgrind.${1// /.}.$2.$3
  # shellcheck disable=SC2086 # a command of two words (public-once NAME) takes MODE between them
  set -- $1 "$2" "$3"
  if (($# == 4)); then set -- "$1" "$3" "$2" "$4"; fi
  valgrind --tool=callgrind --callgrind-out-file="$file" "$bench" "$@" \
    >/dev/null 2>"$file.log" || {
    cat "$file.log" >&2
    echo "instructions: callgrind run of $*" failed >&2
    exit 1
  }
  per_library "$file" >"$file.sum"
}

# One output line: WORK COMMAND MODE HIGH_COUNT.
per_unit() {
  local work=$1 command=$2 mode=$3 high=$4 low=$(($4 / 2))
  profile "$command" "$mode" "$low"
  profile "$command" "$mode" "$high"
  awk -v label="$work $mode" -v units=$((high - low)) '
    FNR == NR { low[$1] = $2; next }
    { high[$1] = $2 }
    END {
      split("driver libpq runtime odbc host", groups, " ")
      line = label
      for (i = 1; i <= 5; i++) {
        g = groups[i]; n = (high[g] - low[g]) / units
        line = line sprintf(" %.0f", n < 0 ? 0 : n)
      }
      for (g in high) total += (high[g] - low[g]) / units
      print line sprintf(" %.0f", total)
    }' "$out/callgrind.${command// /.}.$mode.$low.sum" "$out/callgrind.${command// /.}.$mode.$high.sum"
}

for mode in libpq driver odbc; do
  per_unit bulk read-once "$mode" "$rows"
  per_unit point point-queries "$mode" "$queries"
done
for mode in libpq-single driver-stream; do
  per_unit bulk read-once "$mode" "$rows"
done
# The point queries with the key as a parameter (the driver keeps the
# statement prepared), and getColumns of the bench table against libpq's
# hand query for the same rows.
for mode in libpq driver; do
  per_unit point-param point-param-queries "$mode" "$queries"
  per_unit columns columns "$mode" $((queries / 10))
  per_unit indices indices "$mode" $((queries / 10))
done
# The public workloads, per query (bench/src/public_workloads.h).
for mode in libpq driver; do
  for name in pg-type series bytea-1k one-plus-one; do
    count=$queries
    [[ $name == one-plus-one ]] || count=$((queries / 20))
    per_unit "public-$name" "public-once $name" "$mode" "$count"
  done
done

# Where the driver's share goes: instructions per unit of each interface
# method the host called, everything it calls included (libpq's PQexec
# inside executeImmediate too). Lines: "method WORK COUNT NAME".
interface_methods() {
  local method='bwk::(TBWK[A-Za-z]+|RefCounted<[A-Za-z]+>)::([a-z_][A-Za-z]*)\('
  callgrind_annotate --inclusive=yes --threshold=100 "$1" |
    sed -nE "s/^ *([0-9,]+) \\( *[0-9.]+%\\) +[^ ]*$method.*libdbexpbwk.*\$/\\1 \\3/p" |
    awk '{ gsub(",", "", $1); sum[$2] += $1 } END { for (m in sum) print m, sum[m] }'
}

for work in bulk point; do
  command=read-once count=$rows
  [[ $work == point ]] && command=point-queries count=$queries
  low=$out/callgrind.$command.driver.$((count / 2)) high=$out/callgrind.$command.driver.$count
  awk -v work="$work" -v units=$((count - count / 2)) '
    FNR == NR { low[$1] = $2; next }
    { n = ($2 - low[$1]) / units; if (n >= 1) printf "method %s %.0f %s\n", work, n, $1 }' \
    <(interface_methods "$low") <(interface_methods "$high") | sort -k3,3nr
done
