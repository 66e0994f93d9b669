#!/usr/bin/env bash
# Proves the Windows tool chain end to end: cross-builds libpq_smoke.exe,
# puts the cached libpq.dll beside it, starts a throwaway PostgreSQL cluster,
# and has the program connect under Wine over 127.0.0.1 as the user that
# logs in with a scram password and read "select version()".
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
cp "$(dirname "$libpq_dll")"/*.dll "$build/"

"$root/tools/pgcluster" start "$cluster/pg" >/dev/null
# shellcheck disable=SC1091
source "$cluster/pg/env"
conninfo="host=$BWK_PGHOST port=$BWK_PGPORT dbname=$BWK_PGDATABASE user=$BWK_PGPASSUSER password=$BWK_PGPASSWORD connect_timeout=30"

# Run from the build directory: LoadLibrary finds libpq.dll beside the .exe.
output=$(cd "$build" && "$root/scripts/wine-run" libpq_smoke.exe "$conninfo" 2>&1 | tr -d '\r') ||
  fail "libpq_smoke.exe exited with $?: $output"
echo "$output"

expect() {
  grep -qx -- "$1" <<<"$output" || fail "no line '$1' in the output"
}
expect 'ProductName: PostgreSQL'
expect 'FileDescription: PostgreSQL Access Library'
expect 'InternalName: libpq'
expect 'ProductVersion: 15\.[0-9]*'
expect "version: PostgreSQL [0-9.]* .*"
# The server saw a password login of that user (scram in pg_hba.conf).
grep -q "$BWK_PGPASSUSER@$BWK_PGDATABASE LOG:  statement: select version()" "$BWK_PGLOG" ||
  fail "the server logged no 'select version()' of $BWK_PGPASSUSER"
echo "libpq_smoke: 1 passed, 0 failed"
