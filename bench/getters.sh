#!/usr/bin/env bash
# Instructions on the mixed table `m` (bench/schema.sql), counted with
# callgrind in the benchmark process as bench/instructions.sh counts them:
# each run twice, at ROWS/2 and ROWS rows, the difference divided by the
# difference in rows.
#
#   bench/getters.sh BWK_BENCH ROWS OUT_DIR
#
# Prints two Markdown tables: instructions per row of its whole read
# (int4, int8, numeric(12,2), text with nulls, timestamp, bool, float8,
# date) by libpq and by the driver, per library; and for each column, the
# instructions a value of the driver's getter (everything it calls
# included: the client library's value, the null check, the conversion)
# beside those of the libpq host (its value access, and the hand
# conversion of the same text into the same C type).
set -euo pipefail

bench=$1 rows=$2 out=$3
mkdir -p "$out"
low=$((rows / 2))
units=$((rows - low))

# Total Ir per library group, as bench/instructions.sh groups them.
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

# Inclusive Ir of the functions whose names match the pattern, summed.
inclusive() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" |
    awk -v pattern="$2" '
      $0 ~ pattern { ir = $1; gsub(",", "", ir); sum += ir }
      END { print sum + 0 }'
}

# MODE WHAT COUNT: the profile's file.
profile() {
  local file=$out/callgrind.mixed.$1.$2.$3
  valgrind --tool=callgrind --callgrind-out-file="$file" "$bench" mixed-once "$1" "$2" "$3" \
    >/dev/null 2>"$file.log" || {
    cat "$file.log" >&2
    echo "getters: callgrind run of mixed-once $*" failed >&2
    exit 1
  }
  echo "$file"
}

lines=$out/getters.lines
: >"$lines"
for mode in libpq driver; do
  a=$(profile "$mode" row "$low")
  b=$(profile "$mode" row "$rows")
  awk -v label="mixed $mode" -v units="$units" '
    FNR == NR { low[$1] = $2; next }
    { high[$1] = $2 }
    END {
      split("driver libpq runtime host", groups, " ")
      line = label
      for (i = 1; i <= 4; i++) {
        g = groups[i]; n = (high[g] - low[g]) / units
        line = line sprintf(" %.0f", n < 0 ? 0 : n)
      }
      for (g in high) total += (high[g] - low[g]) / units
      print line sprintf(" %.0f", total)
    }' <(per_library "$a") <(per_library "$b") >>"$lines"
done

# Every column in one read, each through a function of its own on either
# side (DriverColumn<N>, LibpqColumn<N> of bench/src/mixed.cpp, N the
# column's place in the table); libpq's value access (PQgetisnull,
# PQgetvalue, PQgetlength) is counted apart, per value.
da=$(profile driver all "$low")
db=$(profile driver all "$rows")
la=$(profile libpq all "$low")
lb=$(profile libpq all "$rows")
columns=14
accessPattern="PQget(isnull|value|length)[^a-z]"
access=$((($(inclusive "$lb" "$accessPattern") - $(inclusive "$la" "$accessPattern")) / (units * columns)))
n=0
while read -r column type getter; do
  driverPattern="DriverColumn<$n>[(]"
  libpqPattern="LibpqColumn<$n>[(]"
  driverIns=$((($(inclusive "$db" "$driverPattern") - $(inclusive "$da" "$driverPattern")) / units))
  libpqIns=$((($(inclusive "$lb" "$libpqPattern") - $(inclusive "$la" "$libpqPattern")) / units))
  echo "getter $column $type $getter $driverIns $libpqIns $((libpqIns - access))" >>"$lines"
  n=$((n + 1))
done <<'COLUMNS'
id int4 getLong
big int8 getBcd
price numeric(12,2) getBcd
note text getString
created timestamp getTimeStamp
flag bool getShort
score float8 getDouble
day date getDate
small int2 getShort
ratio float4 getDouble
at time getTime
stamp timestamptz getTimeStamp
label varchar(40) getString
bytes bytea getBytes
COLUMNS

awk '
  function grouped(n,   s) {
    s = sprintf("%d", n)
    while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s)
    return s
  }
  $1 == "mixed" { row[$2] = $0; driver[$2] = $3; libpq[$2] = $4; runtime[$2] = $5; host[$2] = $6
                  total[$2] = $7; next }
  $1 == "getter" { getters[++n] = $0 }
  END {
    print "| Whole read of the mixed table, per row | libdbexpbwk.so | libpq | C/C++ runtime | host program | total | / libpq |"
    print "|---|---:|---:|---:|---:|---:|---:|"
    for (m = 1; m <= 2; m++) {
      mode = m == 1 ? "libpq" : "driver"
      printf "| %s | %s | %s | %s | %s | %s | %.2f |\n", mode, grouped(driver[mode]),
             grouped(libpq[mode]), grouped(runtime[mode]), grouped(host[mode]), grouped(total[mode]),
             (total["libpq"] > 0 ? total[mode] / total["libpq"] : 0)
    }
    print ""
    print "| Column | type | getter | driver: getter, a value | libpq: access and hand conversion | of it, the hand conversion | getter / hand conversion |"
    print "|---|---|---|---:|---:|---:|---:|"
    for (i = 1; i <= n; i++) {
      split(getters[i], f, " ")
      printf "| %s | %s | %s | %s | %s | %s | %.2f |\n", f[2], f[3], f[4], grouped(f[5]), grouped(f[6]),
             grouped(f[7]), (f[7] > 0 ? f[5] / f[7] : 0)
    }
  }' "$lines"
