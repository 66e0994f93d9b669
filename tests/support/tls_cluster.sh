#!/usr/bin/env bash
# A throwaway cluster that speaks TLS with certificates of a test CA, for the
# tests of verified connections (sslmode=verify-full).
#
#   tls_cluster.sh start DIR        start a cluster (pgcluster.sh) whose
#                                   settings are in DIR/env, make the test
#                                   CA's files in DIR/tls and turn TLS on,
#                                   presenting DIR/tls/server.crt
#   tls_cluster.sh serve DIR NAME   present DIR/tls/NAME.crt from the next
#                                   connection on
#   tls_cluster.sh stop DIR         stop the cluster and remove DIR's files
#
# DIR/tls holds, made with openssl:
#   ca.crt          the test CA, which signed every certificate below
#   other_ca.crt    a CA that signed nothing the server presents
#   server.crt      valid now, for localhost and 127.0.0.1
#   wrong_name.crt  valid now, for wrong-name.invalid only
#   expired.crt     for localhost and 127.0.0.1, valid in 2001 only
#   server.key      the key of the three server certificates
# The server reads copies of the server files in the cluster's own root,
# owned by the account that runs it (a key must not be readable by others).
set -euo pipefail
umask 077

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

die() {
  echo "tls_cluster: $*" >&2
  exit 1
}

setting() {
  sed -n "s/^$1='\(.*\)'\$/\1/p" "$2/env"
}

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    (cd / && runuser -u bwktest -- "$@")
  else
    "$@"
  fi
}

# Runs SQL as the superuser over the server's socket (trusted there), with
# the server's psql when it has one.
server_sql() {
  local dir=$1 psql
  shift
  psql=$(setting BWK_PGBIN "$dir")/psql
  [[ -x $psql ]] || psql=psql
  as_owner "$psql" -X -q -t -A -v ON_ERROR_STOP=1 \
    -h "$(setting BWK_PGSOCKETDIR "$dir")" -p "$(setting BWK_PGPORT "$dir")" \
    -U "$(setting BWK_PGSUPERUSER "$dir")" -d postgres "$@"
}

# A certificate for NAMES (subjectAltName entries) signed by the test CA,
# valid from START to END (openssl ca's YYMMDDHHMMSSZ form).
sign() {
  local tls=$1 name=$2 names=$3 start=$4 end=$5
  openssl req -new -key "$tls/server.key" -subj "/CN=${name//_/-}" -out "$tls/$name.csr" 2>/dev/null
  printf 'subjectAltName = %s\n' "$names" >"$tls/$name.ext"
  openssl ca -batch -config "$tls/ca.cnf" -notext -startdate "$start" -enddate "$end" \
    -extfile "$tls/$name.ext" -in "$tls/$name.csr" -out "$tls/$name.crt" 2>/dev/null
  rm -f "$tls/$name.csr" "$tls/$name.ext"
}

make_files() {
  local tls=$1
  mkdir -p "$tls/ca"
  : >"$tls/ca/index.txt"
  cat >"$tls/ca.cnf" <<EOF
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = $tls/ca
database = $tls/ca/index.txt
new_certs_dir = $tls/ca
certificate = $tls/ca.crt
private_key = $tls/ca.key
rand_serial = yes
default_md = sha256
policy = any
unique_subject = no
[ any ]
commonName = supplied
EOF
  # Elliptic-curve keys: made at once, where RSA keys take a while.
  local key="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
  # shellcheck disable=SC2086
  openssl req -x509 $key -days 2 -subj "/CN=bwk test CA" -keyout "$tls/ca.key" \
    -out "$tls/ca.crt" 2>/dev/null
  # shellcheck disable=SC2086
  openssl req -x509 $key -days 2 -subj "/CN=bwk other CA" -keyout "$tls/other_ca.key" \
    -out "$tls/other_ca.crt" 2>/dev/null
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$tls/server.key"
  local now later
  now=$(date -u -d '-1 hour' +%y%m%d%H%M%SZ)
  later=$(date -u -d '+2 days' +%y%m%d%H%M%SZ)
  sign "$tls" server "DNS:localhost,IP:127.0.0.1" "$now" "$later"
  sign "$tls" wrong_name "DNS:wrong-name.invalid" "$now" "$later"
  sign "$tls" expired "DNS:localhost,IP:127.0.0.1" 010101000000Z 011231000000Z
  # Readable by whoever runs the tests under Wine, as any host's CA file is.
  chmod 644 "$tls"/*.crt
  chmod 755 "$tls"
}

# Points the server at DIR/tls/NAME.crt and waits until a new session sees
# the setting: the server reloads its TLS files before it starts one. Exits
# with 77 when the server was built without TLS (it keeps ssl off).
serve() {
  local dir=$1 name=$2 root seen
  root=$(setting BWK_PGROOT "$dir")
  [[ -f $dir/tls/$name.crt ]] || die "no certificate $dir/tls/$name.crt"
  server_sql "$dir" -c "ALTER SYSTEM SET ssl_cert_file = '$root/tls/$name.crt'" \
    -c "ALTER SYSTEM SET ssl_key_file = '$root/tls/server.key'" -c "ALTER SYSTEM SET ssl = on" \
    -c "SELECT pg_reload_conf()" >/dev/null
  for _ in $(seq 1 100); do
    seen=$(server_sql "$dir" -c "SHOW ssl_cert_file" -c "SHOW ssl" | tr '\n' ' ')
    case $seen in
      "$root/tls/$name.crt on ") return 0 ;;
      "$root/tls/$name.crt off ")
        echo "tls_cluster: this server was built without TLS" >&2
        exit 77
        ;;
    esac
    sleep 0.1
  done
  die "the server did not take $name.crt"
}

start() {
  local dir=$1 root
  "$here/pgcluster.sh" start "$dir" >/dev/null
  # A start that fails from here on stops the cluster it started.
  trap '"$here/pgcluster.sh" stop "$dir" >/dev/null 2>&1' EXIT
  make_files "$dir/tls"
  root=$(setting BWK_PGROOT "$dir")
  mkdir -p "$root/tls"
  cp "$dir/tls"/{server,wrong_name,expired}.crt "$dir/tls/server.key" "$root/tls/"
  chmod 700 "$root/tls"
  chmod 600 "$root/tls"/*
  [[ $(id -u) -ne 0 ]] || chown -R bwktest: "$root/tls"
  serve "$dir" server
  trap - EXIT
}

case "${1:-}" in
  start) [[ $# -eq 2 ]] || die "usage: $0 start DIR"; start "$2" ;;
  serve) [[ $# -eq 3 ]] || die "usage: $0 serve DIR NAME"; serve "$2" "$3" ;;
  stop)
    [[ $# -eq 2 ]] || die "usage: $0 stop DIR"
    rm -rf "$2/tls"
    "$here/pgcluster.sh" stop "$2" >/dev/null
    ;;
  *) die "usage: $0 start|serve|stop DIR [NAME]" ;;
esac
