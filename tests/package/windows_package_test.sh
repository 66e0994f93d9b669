#!/usr/bin/env bash
# The Windows zip as a user takes it: tools/package packs this build's
# files with the libpq.dll the build used, and the zip is unpacked into an
# empty directory and run from there under Wine against the test cluster.
#
#   windows_package_test.sh ROOT BUILD_DIR VERSION LIBPQ_DLL WINE_RUN ENV_FILE
#
# Also reads the version resources of dbexpbwk.dll and dbxsql.exe back
# (pe_version.py) and compares them with VERSION, the project's.
set -uo pipefail

root=$1 build=$2 version=$3 libpq=$4 wine_run=$(realpath "$5")
# shellcheck disable=SC1090
. "$6"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/support/shell_checks.sh
. "$root/tests/support/shell_checks.sh"

if ! BWK_PACKAGE_WINDOWS_BUILD=$build BWK_LIBPQ_DLL=$libpq "$root/tools/package" --windows \
  --dist "$work/dist" >"$work/package.log" 2>&1; then
  cat "$work/package.log"
  fail "tools/package --windows"
  finish
  exit
fi
name=dbexpbwk-$version-win32
expect "SHA256SUMS" bash -c "cd '$work/dist' && sha256sum --quiet -c SHA256SUMS"
mkdir "$work/unpacked" "$work/debug"
unzip -q "$work/dist/$name.zip" -d "$work/unpacked"
unzip -q "$work/dist/$name-debug.zip" -d "$work/debug"
tree=$work/unpacked/$name
beside=$(cd "$(dirname "$libpq")" && ls -- *.dll)
# shellcheck disable=SC2086 # $beside is a list of DLL names
compare "the files" "$(printf '%s\n' CHANGELOG.md LICENSE README-windows.md THIRD-PARTY-NOTICES \
  dbexpbwk.dll dbxsql.exe $beside | sort)" "$(ls "$tree" | sort)"
compare "the debug files" "dbexpbwk.dll.debug
dbxsql.exe.debug" "$(ls "$work/debug/$name-debug")"

# The version resources, field by field.
resource() {
  python3 "$root/tests/package/pe_version.py" "$tree/$1" | grep -v '^040904B0/LegalCopyright='
}
for file in dbexpbwk.dll dbxsql.exe; do
  case $file in
    dbexpbwk.dll) description="dbExpress driver for PostgreSQL" ;;
    dbxsql.exe) description="dbxsql, the SQL shell of the dbexpbwk driver" ;;
  esac
  compare "the version resource of $file" "FileVersion(fixed)=$version.0
ProductVersion(fixed)=$version.0
040904B0/CompanyName=The dbexpbwk authors
040904B0/FileDescription=$description
040904B0/FileVersion=$version
040904B0/InternalName=${file%.*}
040904B0/OriginalFilename=$file
040904B0/ProductName=dbexpbwk
040904B0/ProductVersion=$version" "$(resource "$file")"
  expect "$file's LegalCopyright" bash -c \
    "python3 '$root/tests/package/pe_version.py' '$tree/$file' | grep -q '^040904B0/LegalCopyright=Copyright (c) .*MIT licence'"
  expect "$file is stripped" bash -c "! i686-w64-mingw32-objdump -h '$tree/$file' | grep -q debug_info"
done
libpq_version=$(python3 "$root/tests/package/pe_version.py" "$libpq" |
  sed -n 's|^040904B0/ProductVersion=||p')
expect "THIRD-PARTY-NOTICES names libpq $libpq_version" \
  grep -q "PostgreSQL $libpq_version" "$tree/THIRD-PARTY-NOTICES"
expect "THIRD-PARTY-NOTICES carries PostgreSQL's licence" \
  grep -q "PostgreSQL Global Development Group" "$tree/THIRD-PARTY-NOTICES"

# dbxsql.exe from the unpacked folder: the versions, and a statement.
# The Wine runner is a bash script, which warns when the locale that sets
# Wine's code page is not generated on Linux; that line is not dbxsql's.
cd "$tree" || exit 1
run() {
  PGPASSWORD=$BWK_PGPASSWORD "$wine_run" dbxsql.exe "$@" \
    --server "$BWK_PGHOST:$BWK_PGPORT/$BWK_PGDATABASE" --user "$BWK_PGPASSUSER" 2>&1 |
    tr -d '\r' | grep -v '^bash: warning: setlocale: '
}
report=$(run --version)
# --version alone needs no server, though dbxsql.exe offers no throwaway one.
bare=$("$wine_run" dbxsql.exe --version 2>&1 | tr -d '\r' | grep -v '^bash: warning: setlocale: ')
expect "dbxsql.exe --version without --server" grep -qx "dbxsql $version" <<<"$bare"
expect "dbxsql.exe --version: dbxsql" grep -qx "dbxsql $version" <<<"$report"
expect "dbxsql.exe --version: the driver beside it" \
  grep -qE "^driver $version \(.*dbexpbwk\.dll\)$" <<<"$report"
expect "dbxsql.exe --version: the client library" \
  grep -qx "client library libpq ${libpq_version}" <<<"$report"
expect "dbxsql.exe --version: the server" grep -qE '^server PostgreSQL [0-9]+' <<<"$report"
[[ ${failed:-0} == 0 ]] || printf '%s\n' "$report"
compare "a statement from the unpacked folder" " answer
--------
     42
(1 row)" "$(run -c "select 6 * 7 as answer")"
finish
