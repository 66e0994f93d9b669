#!/usr/bin/env bash
# The Linux packages as a user takes them: tools/package packs this build's
# files, and each package is unpacked into an empty directory and run from
# there.
#
#   linux_package_test.sh ROOT BUILD_DIR VERSION ENV_FILE
#
# The tarball's dbxsql starts its throwaway server from the unpacked tree
# (it finds ../lib/libdbexpbwk.so and ../libexec/dbexpbwk/pgcluster); the
# Debian package's, extracted rather than installed, connects to the test
# cluster and reports the versions. VERSION is the project's.
set -uo pipefail

root=$1 build=$2 version=$3
# shellcheck disable=SC1090
. "$4"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/support/shell_checks.sh
. "$root/tests/support/shell_checks.sh"

if ! BWK_PACKAGE_LINUX_BUILD=$build "$root/tools/package" --linux --dist "$work/dist" \
  >"$work/package.log" 2>&1; then
  cat "$work/package.log"
  fail "tools/package --linux"
  finish
  exit
fi
name=dbexpbwk-$version-linux-x86_64
expect "the packages and their sums" test -f "$work/dist/$name.tar.gz" -a \
  -f "$work/dist/$name-debug.tar.gz" -a -f "$work/dist/dbexpbwk_${version}_amd64.deb"
expect "SHA256SUMS" bash -c "cd '$work/dist' && sha256sum --quiet -c SHA256SUMS"

# The tarball: the install layout, stripped files, the throwaway server.
mkdir "$work/tar" "$work/debug"
tar -C "$work/tar" -xzf "$work/dist/$name.tar.gz"
tar -C "$work/debug" -xzf "$work/dist/$name-debug.tar.gz"
tree=$work/tar/$name
compare "the install layout" "bin/dbxsql
include/dbxpress.h
lib/libdbexpbwk.so
libexec/dbexpbwk/pgcluster
share/doc/dbexpbwk/CHANGELOG.md
share/doc/dbexpbwk/LICENSE
share/doc/dbexpbwk/README.md" \
  "$(cd "$tree" && find . -type f ! -path './share/doc/dbexpbwk/docs/*' ! -name '*.pas' |
    sed 's|^\./||' | sort)"
for f in lib/libdbexpbwk.so bin/dbxsql; do
  expect "$f is stripped" bash -c "! readelf -S '$tree/$f' | grep -q '\.debug_info'"
  expect "$f names its debug file" bash -c \
    "readelf -p .gnu_debuglink '$tree/$f' | grep -q '$(basename "$f").debug'"
  expect "$f.debug holds the debug information" bash -c \
    "readelf -S '$work/debug/$name-debug/$(basename "$f").debug' | grep -q '\.debug_info'"
done
expect "the version text in the library" bash -c \
  "strings '$tree/lib/libdbexpbwk.so' | grep -qx '@(#)dbexpbwk $version'"
compare "dbxsql --version, unpacked" "dbxsql $version
driver $version ($tree/bin/../lib/libdbexpbwk.so)" "$(cd / && "$tree/bin/dbxsql" --version 2>&1)"
# (Nothing of the environment may name a server; the throwaway one is
# announced on standard error.)
compare "the throwaway server from the unpacked tree" " answer
--------
     42
(1 row)" "$(cd / && env -u PGHOST -u PGHOSTADDR -u PGPORT -u PGDATABASE \
  "$tree/bin/dbxsql" -c "select 6 * 7 as answer" 2>"$work/stderr")"
expect "the throwaway server is announced" grep -q 'starting a throwaway PostgreSQL server' \
  "$work/stderr"

# The Debian package, extracted: its metadata, and a session with the
# versions of everything.
dpkg-deb -x "$work/dist/dbexpbwk_${version}_amd64.deb" "$work/deb"
compare "the package's name and version" "dbexpbwk $version" \
  "$(dpkg-deb -f "$work/dist/dbexpbwk_${version}_amd64.deb" Package Version | awk '{ print $2 }' |
    paste -sd ' ')"
libpq_version=$(pg_config --version 2>/dev/null | awk '{ print $2 }')
report=$(PGPASSWORD=$BWK_PGPASSWORD "$work/deb/usr/bin/dbxsql" --version \
  --server "$BWK_PGHOST:$BWK_PGPORT/$BWK_PGDATABASE" --user "$BWK_PGPASSUSER" 2>&1)
compare "dbxsql --version, connected (first two lines)" "dbxsql $version
driver $version ($work/deb/usr/bin/../lib/libdbexpbwk.so)" "$(head -n 2 <<<"$report")"
expect "the client library's version" grep -qE '^client library libpq [0-9]+\.[0-9]+$' <<<"$report"
[[ -z $libpq_version ]] ||
  expect "the client library is libpq $libpq_version" grep -qx "client library libpq $libpq_version" \
    <<<"$report"
expect "the server's version" grep -qE '^server PostgreSQL [0-9]+' <<<"$report"
finish
