#!/usr/bin/env bash
# Proves the Windows tool chain end to end: cross-builds libpq_smoke.exe,
# puts the cached libpq.dll beside it, starts a throwaway PostgreSQL cluster,
# and has the program connect under Wine over 127.0.0.1 as the user that
# logs in with a scram password and read "select version()". When the cached
# libpq.dll was built with OpenSSL (its DLLs lie beside it), the server gets
# a self-signed certificate and a second run demands sslmode=require.
#
#   tests/windows/libpq_smoke.sh [BUILD_DIR]   (default build-win32-proofs)
#
# Needs scripts/install-windows-deps; builds libpq.dll when it is not cached.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build-win32-proofs}
cluster=$(mktemp -d "${TMPDIR:-/tmp}/bwk-winsmoke.XXXXXX")

fail() {
  echo "libpq_smoke: FAIL: $*" >&2
  exit 1
}

cleanup() {
  "$root/tools/pgcluster" stop "$cluster/pg" >/dev/null 2>&1 || true
  rm -rf "$cluster"
}
trap cleanup EXIT

libpq_dll=$("$root/scripts/build-libpq-dll")
cmake -S "$root/tests/windows" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target libpq_smoke >/dev/null
rm -f "$build/libpq.dll" "$build"/libssl-*.dll "$build"/libcrypto-*.dll
cp "$(dirname "$libpq_dll")"/*.dll "$build/"

"$root/tools/pgcluster" start "$cluster/pg" >/dev/null
# shellcheck disable=SC1091
source "$cluster/pg/env"
conninfo="host=$BWK_PGHOST port=$BWK_PGPORT dbname=$BWK_PGDATABASE user=$BWK_PGPASSUSER password=$BWK_PGPASSWORD connect_timeout=30"

# Runs the program from the build directory (LoadLibrary finds libpq.dll
# beside the .exe) with the connection string $1; leaves its output in
# $output.
run_smoke() {
  output=$(cd "$build" && "$root/scripts/wine-run" libpq_smoke.exe "$1" 2>&1 | tr -d '\r') ||
    fail "libpq_smoke.exe exited with $?: $output"
  echo "$output"
}

expect() {
  grep -qx -- "$1" <<<"$output" || fail "no line '$1' in the output"
}

# As root the server runs as bwktest, which must own its key.
as_server_owner() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u bwktest -- "$@"; else "$@"; fi
}

# Gives the running cluster a self-signed certificate and turns SSL on.
enable_server_ssl() {
  as_server_owner openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -keyout "$BWK_PGDATA/server.key" -out "$BWK_PGDATA/server.crt" >/dev/null 2>&1
  as_server_owner chmod 600 "$BWK_PGDATA/server.key"
  echo "ssl = on" | as_server_owner tee -a "$BWK_PGDATA/postgresql.conf" >/dev/null
  as_server_owner "$BWK_PGBIN/pg_ctl" -D "$BWK_PGDATA" reload >/dev/null
  sleep 1
}

passed=0
run_smoke "$conninfo"
expect 'ProductName: PostgreSQL'
expect 'FileDescription: PostgreSQL Access Library'
expect 'InternalName: libpq'
expect 'ProductVersion: 15\.[0-9]*'
expect "version: PostgreSQL [0-9.]* .*"
# The server saw a password login of that user (scram in pg_hba.conf).
grep -q "$BWK_PGPASSUSER@$BWK_PGDATABASE LOG:  statement: select version()" "$BWK_PGLOG" ||
  fail "the server logged no 'select version()' of $BWK_PGPASSUSER"
passed=$((passed + 1))

if compgen -G "$build/libssl-*.dll" >/dev/null; then
  enable_server_ssl
  run_smoke "$conninfo sslmode=require"
  expect 'ssl: yes'
  expect "version: PostgreSQL [0-9.]* .*"
  passed=$((passed + 1))
else
  echo "libpq_smoke: libpq.dll has no OpenSSL; sslmode=require not tried"
fi
echo "libpq_smoke: $passed passed, 0 failed"
