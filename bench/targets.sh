#!/usr/bin/env bash
# The targets of the benchmark, each with what this run measured and whether
# it is met (or by how much it is missed), as a Markdown table.
#
#   bench/targets.sh TIMINGS_JSON TIMINGS18_JSON INSTRUCTIONS_TXT GETTERS15_LINES GETTERS18_LINES
#
# TIMINGS*_JSON: Google Benchmark's output with median aggregates (bench/run);
# INSTRUCTIONS_TXT: bench/instructions.sh's lines; GETTERS*_LINES: the lines
# bench/getters.sh leaves in its output folder, with client library 15 and 18.
# A figure a run did not make shows as "–".
set -euo pipefail

timings=$1 timings18=$2 instructions=$3 getters15=$4 getters18=$5

# "median WORKLOAD MODE user_ms system_ms server_cpu_ms" lines; PREFIX goes
# before each mode.
medians() {
  [[ -s $1 ]] || return 0
  jq -r --arg prefix "${2:-}" '.benchmarks[] | select(.aggregate_name == "median")
         | ["median", (.run_name | split("/") | .[0] + " " + $prefix + .[1]),
            (.client_user_ms // 0), (.client_system_ms // 0), (.server_cpu_ms // 0)] | @tsv' "$1"
}

awk '
  function verdict(measured, limit) {
    if (measured == "" || measured <= 0) return "–"
    if (measured <= limit) return "yes"
    return sprintf("**no**, by %.0f %%", (measured / limit - 1) * 100)
  }
  function row(what, limit, measured, reference) {
    printf "| %s | ≤ %.2f | %s | %s | %s |\n", what, limit, \
      (measured == "" || measured <= 0) ? "–" : sprintf("%.2f", measured), verdict(measured, limit), \
      reference == "" ? "–" : reference
  }
  function r(a, b) { return (a > 0 && b > 0) ? a / b : "" }
  FILENAME == ARGV[1] && $1 == "median" {
    client[$2, $3] = $4 + $5; server[$2, $3] = $6; next
  }
  FILENAME == ARGV[2] { ins[$1, $2] = $NF; next }
  FILENAME == ARGV[3] || FILENAME == ARGV[4] {
    lib = FILENAME == ARGV[3] ? 15 : 18
    if ($1 == "mixed") mixed[lib, $2] = $NF
    if ($1 == "getter" && lib == 15 && $7 > 0) {
      g = $5 / $7
      if (g > worst) { worst = g; worstName = $4 " of " $3 }
    }
    next
  }
  END {
    print "| Target | limit | measured | met | for comparison |"
    print "|---|---:|---:|---|---|"
    row("Whole read of the mixed table, instructions a row / libpq'"'"'s, client library 15", 1.10, \
        r(mixed[15, "driver"], mixed[15, "libpq"]))
    row("The same, client library 18", 1.10, r(mixed[18, "driver"], mixed[18, "libpq"]))
    row("Streamed read, client CPU / libpq'"'"'s single-row mode (library 15)", 1.10, \
        r(client["bulk", "driver-stream"], client["bulk", "libpq-single"]))
    row("Streamed read, client CPU / libpq'"'"'s chunked rows (library 18)", 1.10, \
        r(client["bulk", "lib18-driver-stream"], client["bulk", "lib18-libpq-chunked"]))
    row("The costliest getter / the hand conversion of the same text" \
        (worstName == "" ? "" : " (" worstName ")"), 2.00, worst)
    row("Point query, key in the text: client instructions / libpq'"'"'s", 1.25, \
        r(ins["point", "driver"], ins["point", "libpq"]))
    floor = r(server["point-param", "libpq-prepared"], server["point-param", "libpq"])
    row("Point query run again, key as a parameter: server CPU / PQexecParams'"'"'", 0.60, \
        r(server["point-param", "driver"], server["point-param", "libpq"]), \
        floor == "" ? "" : sprintf("libpq'"'"'s own statement prepared once: %.2f", floor))
    row("getColumns: server CPU / the hand catalogue query'"'"'s", 1.20, \
        r(server["columns", "driver"], server["columns", "libpq"]))
    row("getColumns: client instructions / libpq'"'"'s for the hand query", 2.00, \
        r(ins["columns", "driver"], ins["columns", "libpq"]))
    row("getIndices: server CPU / the hand catalogue query'"'"'s", 1.20, \
        r(server["indices", "driver"], server["indices", "libpq"]))
    row("getIndices: client instructions / libpq'"'"'s for the hand query", 2.00, \
        r(ins["indices", "driver"], ins["indices", "libpq"]))
  }' <(medians "$timings"; medians "$timings18" lib18-) "$instructions" "$getters15" "$getters18"
