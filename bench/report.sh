#!/usr/bin/env bash
# Turns one bench run into the tables of figures and ratios (Markdown, also
# printed) and the chart of ratios.
#
#   bench/report.sh TIMINGS_JSON MEMORY_TXT INSTRUCTIONS_TXT RESULTS_DIR [TIMINGS18_JSON]
#
# TIMINGS18_JSON holds the bulk reads timed with client library 18; its modes
# are reported as lib18-MODE.
# TIMINGS_JSON is Google Benchmark's JSON output with median aggregates;
# MEMORY_TXT holds "mode connected_kb peak_kb" lines (bwk_bench peak-memory);
# INSTRUCTIONS_TXT the lines of bench/instructions.sh. Writes
# RESULTS_DIR/table.md and RESULTS_DIR/ratios.png. Needs BWK_BENCH_ROWS,
# BWK_BENCH_REPETITIONS, BWK_BENCH_CALLGRIND_ROWS and
# BWK_BENCH_CALLGRIND_QUERIES in the environment.
set -euo pipefail

timings=$1 memory=$2 instructions=$3 results=$4 timings18=${5:-/dev/null}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$results"

# "statistic workload mode real_ms cpu_ms server_cpu_ms user_ms system_ms"
# for the median and the fastest (min) of the repetitions; PREFIX goes before
# each mode.
statistics() {
  [[ -s $1 ]] || return 0
  jq -r --arg prefix "${2:-}" '.benchmarks[]
         | select(.aggregate_name == "median" or .aggregate_name == "min" or .aggregate_name == "cv")
         | [.aggregate_name, (.run_name | split("/") | .[0] + " " + $prefix + .[1]), .real_time,
            .cpu_time, (.server_cpu_ms // 0), (.client_user_ms // 0), (.client_system_ms // 0)]
         | @tsv' "$1"
}

# The commit measured, marked when the tree held changes beyond it.
commit() {
  local id
  id=$(git -C "$here/.." rev-parse --short HEAD 2>/dev/null) || {
    echo "unknown"
    return
  }
  git -C "$here/.." diff --quiet HEAD -- . ':!bench/results' ':!docs/benchmark.md' 2>/dev/null ||
    id="$id with uncommitted changes"
  echo "$id"
}

# The tables, from the statistics, the memory and the instruction lines.
tables() {
  awk -v rows="$BWK_BENCH_ROWS" -v reps="$BWK_BENCH_REPETITIONS" \
    -v cgrows="$BWK_BENCH_CALLGRIND_ROWS" -v cgqueries="$BWK_BENCH_CALLGRIND_QUERIES" \
    -v date="$(date -u '+%Y-%m-%d %H:%M UTC')" -v commit="$(commit)" \
    -v load="$(cut -d' ' -f1-3 /proc/loadavg)" -v ratios="$results/ratios.dat" '
    function grouped(n,   s) {
      s = sprintf("%d", n)
      while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s)
      return s
    }
    function ms(x) { return x >= 100 ? sprintf("%d ms", x + 0.5) : sprintf("%.3g ms", x) }
    function mb(kb) { return sprintf("%.0f MB", kb / 1024) }
    function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "–" }
    FILENAME == ARGV[1] && $1 == "min" { best[$2, $3] = $4; next }
    FILENAME == ARGV[1] && $1 == "cv" { spread[$2, $3] = $4; next }
    FILENAME == ARGV[1] {
      real[$2, $3] = $4; cpu[$2, $3] = $5; server[$2, $3] = $6; user[$2, $3] = $7
      sysms[$2, $3] = $8; next
    }
    FILENAME == ARGV[2] { connected[$1] = $2; peak[$1] = $3; next }
    $1 == "method" {
      if (!($4 in seen)) { seen[$4] = 1; methods[++nmethods] = $4 }
      method[$2, $4] = $3
      next
    }
    { ins[$1, $2] = $0 }
    END {
      label["bulk"] = "Bulk read, " grouped(rows) " rows × 8 columns"
      label["point"] = "10,000 point queries"
      label["point-param"] = "10,000 point queries, key as a parameter"
      label["tables"] = "1,000 getTables / SQLTables"
      label["columns"] = "1,000 getColumns / SQLColumns"
      label["indices"] = "1,000 getIndices / SQLStatistics"
      chart["bulk"] = "bulk read"; chart["point"] = "point queries"
      chart["point-param"] = "point queries, parameter"
      chart["tables"] = "getTables"; chart["columns"] = "getColumns"; chart["indices"] = "getIndices"
      limit["bulk"] = 1.10; limit["point"] = 1.15; limit["point-param"] = 1.15
      nworkloads = split("bulk point point-param tables columns indices", workloads, " ")
      split("libpq driver odbc", modes, " ")

      printf "Run of %s at commit %s: %s rows, median of %d repetitions, on a shared 2-core machine\n", \
        date, commit, grouped(rows), reps
      printf "(load average %s when the report was written: other jobs were running).\n\n", load
      print "| Workload | libpq | driver | psqlODBC | driver / libpq | ODBC / libpq | Target | Met |"
      print "|---|---:|---:|---:|---:|---:|---|---|"
      printf "" > ratios
      for (i = 1; i <= nworkloads; i++) {
        w = workloads[i]; l = real[w, "libpq"]; d = real[w, "driver"]; o = real[w, "odbc"]
        target = "–"; met = "–"
        if (w in limit) target = sprintf("≤ %.2f × libpq, < ODBC", limit[w])
        if ((w in limit) && l > 0) {
          met = (d <= limit[w] * l && d < o) ? "yes" : "**no**"
        }
        printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", label[w], ms(l), ms(d), ms(o), \
          ratio(d, l), ratio(o, l), target, met
        printf "\"%s\" %s %s\n", chart[w], ratio(d, l), ratio(o, l) >> ratios
      }
      printf "| Peak memory of the bulk read | %s | %s | %s | %s | %s | one copy per row | %s |\n", \
        mb(peak["libpq"]), mb(peak["driver"]), mb(peak["odbc"]), \
        ratio(peak["driver"], peak["libpq"]), ratio(peak["odbc"], peak["libpq"]), \
        (peak["driver"] - connected["driver"] <= 2 * (peak["libpq"] - connected["libpq"])) ? \
          "yes" : "**no**"
      printf "\"peak memory\" %s %s\n", ratio(peak["driver"], peak["libpq"]), \
        ratio(peak["odbc"], peak["libpq"]) >> ratios

      printf "\nThe fastest of the %d repetitions (other jobs only ever add time):\n\n", reps
      print "| Workload | libpq | driver | psqlODBC | driver / libpq | ODBC / libpq |"
      print "|---|---:|---:|---:|---:|---:|"
      for (i = 1; i <= nworkloads; i++) {
        w = workloads[i]; l = best[w, "libpq"]; d = best[w, "driver"]; o = best[w, "odbc"]
        printf "| %s | %s | %s | %s | %s | %s |\n", label[w], ms(l), ms(d), ms(o), ratio(d, l), \
          ratio(o, l)
      }

      print "\nCPU time, median: the client process, and the client with the server backend that served it."
      print "They depend less than the times above on what else the machine runs:\n"
      print "| Workload | libpq | driver | psqlODBC | driver / libpq | ODBC / libpq |"
      print "|---|---:|---:|---:|---:|---:|"
      for (i = 1; i <= nworkloads; i++) {
        w = workloads[i]
        for (with = 0; with <= 1; with++) {
          for (j = 1; j <= 3; j++) {
            m = modes[j]; t[m] = cpu[w, m] + with * server[w, m]
          }
          printf "| %s, %s | %s | %s | %s | %s | %s |\n", label[w], with ? "client + server" : "client", \
            ms(t["libpq"]), ms(t["driver"]), ms(t["odbc"]), ratio(t["driver"], t["libpq"]), \
            ratio(t["odbc"], t["libpq"])
        }
      }

      print "\nWorkloads shaped like those of the public PostgreSQL driver benchmarks, one connection, each"
      print "query run again (the driver keeps it prepared from its second run; libpq sends it with"
      print "PQexec), median; instructions a query in the whole process (callgrind):\n"
      print "| Workload | queries a run | libpq | driver | driver / libpq | client CPU, driver / libpq | server CPU, driver / libpq | instructions, libpq | driver | driver / libpq |"
      print "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
      npublic = split("pg-type series bytea-1k one-plus-one", public, " ")
      plabel["pg-type"] = "rows of pg_type (615 rows)"; pqueries["pg-type"] = 100
      plabel["series"] = "generate_series(1, 1000)"; pqueries["series"] = 1000
      plabel["bytea-1k"] = "100 rows of a 1 kB bytea"; pqueries["bytea-1k"] = 1000
      plabel["one-plus-one"] = "select 1 + 1"; pqueries["one-plus-one"] = 10000
      for (i = 1; i <= npublic; i++) {
        w = "public-" public[i]
        if (!(real[w, "libpq"] > 0)) continue
        split(ins[w, "libpq"], li, " "); split(ins[w, "driver"], di, " ")
        printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", plabel[public[i]], \
          grouped(pqueries[public[i]]), ms(real[w, "libpq"]), ms(real[w, "driver"]), \
          ratio(real[w, "driver"], real[w, "libpq"]), ratio(cpu[w, "driver"], cpu[w, "libpq"]), \
          ratio(server[w, "driver"], server[w, "libpq"]), grouped(li[8]), grouped(di[8]), \
          ratio(di[8], li[8])
      }

      print "\nThe mixed table m, every column of every row (int4, int8, numeric(12,2), text with"
      print "nulls, timestamp, bool, float8, date, int2, float4, time, timestamptz, varchar(40),"
      print "bytea), read whole by libpq with the hand conversions and by the driver with its"
      print "getters; each repetition connects; the spread is the coefficient of variation of the"
      print "repetitions; memory held is the peak resident size above the one before connecting:\n"
      print "| Client library | Client | elapsed, median | fastest | spread | client CPU, median | / libpq | memory held |"
      print "|---|---|---:|---:|---:|---:|---:|---:|"
      for (lib = 15; lib <= 18; lib += 3) {
        pre = lib == 18 ? "lib18-" : ""
        for (j = 1; j <= 2; j++) {
          m = j == 1 ? "libpq" : "driver"
          if (!(real["mixed", pre m] > 0)) continue
          t0 = user["mixed", pre m] + sysms["mixed", pre m]
          base = user["mixed", pre "libpq"] + sysms["mixed", pre "libpq"]
          k = pre "mixed-" m
          held = (k in peak) ? mb(peak[k] - connected[k]) : "–"
          printf "| %d | %s | %s | %s | %.0f %% | %s | %s | %s |\n", lib, m, ms(real["mixed", pre m]), \
            ms(best["mixed", pre m]), spread["mixed", pre m] * 100, ms(t0), ratio(t0, base), held
        }
      }

      print "\nServer CPU, median, of the backend that served the connection:\n"
      print "| Workload | libpq | driver | psqlODBC | driver / libpq | Target | Met |"
      print "|---|---:|---:|---:|---:|---|---|"
      slimit["point-param"] = 0.60; slimit["columns"] = 1.20; slimit["indices"] = 1.20
      nserver = split("point point-param tables columns indices", sworks, " ")
      for (i = 1; i <= nserver; i++) {
        w = sworks[i]
        if (!(server[w, "libpq"] > 0)) continue
        target = "–"; met = "–"
        if (w in slimit) {
          target = sprintf("≤ %.2f × libpq", slimit[w])
          met = server[w, "driver"] <= slimit[w] * server[w, "libpq"] ? "yes" : "**no**"
        }
        printf "| %s | %s | %s | %s | %s | %s | %s |\n", label[w], ms(server[w, "libpq"]), \
          ms(server[w, "driver"]), (server[w, "odbc"] > 0 ? ms(server[w, "odbc"]) : "–"), \
          ratio(server[w, "driver"], server[w, "libpq"]), target, met
      }

      if (server["point-param", "libpq-prepared"] > 0) {
        printf "\nThe point queries with the key as a parameter through libpq'"'"'s own statement prepared\n"
        printf "once (PQprepare, then PQexecPrepared), the server'"'"'s floor for a query run again: %s of\n", \
          ms(server["point-param", "libpq-prepared"])
        printf "server CPU, %s × PQexecParams'"'"' (the driver: %s ×).\n", \
          ratio(server["point-param", "libpq-prepared"], server["point-param", "libpq"]), \
          ratio(server["point-param", "driver"], server["point-param", "libpq"])
      }

      print "\nThe bulk read'"'"'s client CPU, median, user and system time apart (every client runs"
      print "with GLIBC_TUNABLES=glibc.malloc.trim_threshold=1048576):\n"
      print "| Client | user | system | user + system | / libpq |"
      print "|---|---:|---:|---:|---:|"
      split("libpq driver odbc libpq-single driver-stream lib18-libpq lib18-libpq-chunked lib18-driver lib18-driver-stream", all, " ")
      base = user["bulk", "libpq"] + sysms["bulk", "libpq"]
      for (i = 1; i <= 9; i++) {
        m = all[i]
        if (!(("bulk", m) in real)) continue
        if (m == "lib18-libpq") base = user["bulk", m] + sysms["bulk", m]
        t0 = user["bulk", m] + sysms["bulk", m]
        printf "| %s | %s | %s | %s | %s |\n", m, ms(user["bulk", m]), ms(sysms["bulk", m]), ms(t0), \
          ratio(t0, base)
      }

      print "\nThe bulk read streamed, rows as they arrive, beside the whole read of the same client"
      printf "library (median elapsed; %s rows a chunk; memory held by the read at its peak):\n\n", \
        ENVIRON["BWK_BENCH_CHUNK_ROWS"]
      print "| Client library | Read | elapsed | / libpq whole | memory held | Target | Met |"
      print "|---|---|---:|---:|---:|---|---|"
      nrows = 0
      rowlib[++nrows] = "15"; rowmode[nrows] = "libpq"; rowname[nrows] = "libpq, whole (PQexec)"
      rowlib[++nrows] = "15"; rowmode[nrows] = "libpq-single"; rowname[nrows] = "libpq, single-row mode"
      rowlib[++nrows] = "15"; rowmode[nrows] = "driver"; rowname[nrows] = "driver, whole"
      rowlib[++nrows] = "15"; rowmode[nrows] = "driver-stream"; rowname[nrows] = "driver, streamed"
      rowlib[++nrows] = "18"; rowmode[nrows] = "lib18-libpq"; rowname[nrows] = "libpq, whole (PQexec)"
      rowlib[++nrows] = "18"; rowmode[nrows] = "lib18-libpq-chunked"; rowname[nrows] = "libpq, chunked rows"
      rowlib[++nrows] = "18"; rowmode[nrows] = "lib18-driver"; rowname[nrows] = "driver, whole"
      rowlib[++nrows] = "18"; rowmode[nrows] = "lib18-driver-stream"; rowname[nrows] = "driver, streamed (chunked rows)"
      for (i = 1; i <= nrows; i++) {
        m = rowmode[i]
        if (!(("bulk", m) in real)) continue
        whole = real["bulk", rowlib[i] == "18" ? "lib18-libpq" : "libpq"]
        target = "–"; met = "–"
        if (m == "driver-stream") { target = "≤ 1.00 × libpq whole"; goal = 1.00 }
        if (m == "lib18-driver-stream") { target = "≤ 0.85 × libpq whole"; goal = 0.85 }
        if (target != "–") met = real["bulk", m] <= goal * whole ? "yes" : "**no**"
        held = (m in peak) ? mb(peak[m] - connected[m]) : "–"
        printf "| %s | %s | %s | %s | %s | %s | %s |\n", rowlib[i], rowname[i], ms(real["bulk", m]), \
          ratio(real["bulk", m], whole), held, target, met
      }

      print "\nMemory of the bulk read (peak resident size of a process that reads the table once):\n"
      print "| Client | after connecting | peak | held by the read |"
      print "|---|---:|---:|---:|"
      split("libpq driver odbc libpq-single driver-stream lib18-libpq-chunked lib18-driver-stream", mm, " ")
      split("libpq driver odbc", modes, " ")
      for (i = 1; i <= 7; i++) {
        m = mm[i]
        if (!(m in peak)) continue
        printf "| %s | %s | %s | %s |\n", m, mb(connected[m]), mb(peak[m]), mb(peak[m] - connected[m])
      }

      printf "\nInstructions in the benchmark process (callgrind), per row of a bulk read (%d rows\n", cgrows
      printf "less %d rows) and per point query (%d queries less %d), so one-time costs drop out:\n\n", \
        cgrows / 2, cgqueries, cgqueries / 2
      print "| Work | Client | libdbexpbwk.so | libpq | C/C++ runtime | ODBC libraries | host program | total |"
      print "|---|---|---:|---:|---:|---:|---:|---:|"
      split("bulk point point-param columns indices", works, " ")
      split("per_row per_query per_query,_key_as_a_parameter per_getColumns per_getIndices", per, " ")
      split("libpq driver odbc libpq-single driver-stream", insmodes, " ")
      for (j = 1; j <= 5; j++) {
        for (i = 1; i <= 5; i++) {
          if (!((works[j], insmodes[i]) in ins)) continue
          split(ins[works[j], insmodes[i]], f, " ")
          unit = per[j]; gsub("_", " ", unit)
          printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", unit, \
            f[2], grouped(f[3]), grouped(f[4]), grouped(f[5]), grouped(f[6]), grouped(f[7]), \
            grouped(f[8])
        }
      }

      print "\nThe driver'"'"'s instructions by interface method the host called, everything each calls"
      print "included (libpq'"'"'s PQexec inside executeImmediate too):\n"
      print "| Method | per row of the bulk read | per point query |"
      print "|---|---:|---:|"
      for (i = 1; i <= nmethods; i++) {
        m = methods[i]
        printf "| %s | %s | %s |\n", m, grouped(method["bulk", m]), grouped(method["point", m])
      }
    }' <(statistics "$timings"; statistics "$timings18" lib18-) "$memory" "$instructions"
}

tables | tee "$results/table.md"
gnuplot -e "data='$results/ratios.dat'; output='$results/ratios.png'" "$here/ratios.gp"
rm -f "$results/ratios.dat"
echo
echo "Chart: $results/ratios.png"
