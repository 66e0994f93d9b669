#!/usr/bin/env bash
# Starts and stops a throwaway PostgreSQL cluster for the integration tests.
#
#   pgcluster.sh start DIR [PGBIN]   create a cluster, write DIR/env
#   pgcluster.sh stop DIR            stop it at once and remove everything
#
# The cluster listens on a free port of 127.0.0.1 only. Its data, socket and
# log live in a temporary directory owned by the account that runs the
# server; DIR only holds the env file that points there. The server refuses
# to run as root, so under root it runs as the system user bwktest.
#
# Accounts: bwk_super, the bootstrap superuser, is trusted on loopback;
# bwk_pass must log in with a password (scram-sha-256). The database
# bwk_test belongs to bwk_super. Every statement is logged to BWK_PGLOG.
set -euo pipefail

readonly OS_USER=bwktest
readonly SUPERUSER=bwk_super
readonly PASSUSER=bwk_pass
readonly DATABASE=bwk_test
readonly HOST=127.0.0.1

die() {
  echo "pgcluster: $*" >&2
  exit 1
}

# Server binaries: the argument, then BWK_PGBIN, then Debian's 15, then the
# highest installed release.
find_pgbin() {
  local bin=${1:-${BWK_PGBIN:-}}
  if [[ -z $bin ]]; then
    if [[ -x /usr/lib/postgresql/15/bin/initdb ]]; then
      bin=/usr/lib/postgresql/15/bin
    else
      bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    fi
  fi
  [[ -n $bin && -x $bin/initdb && -x $bin/pg_ctl ]] ||
    die "no PostgreSQL server binaries found (looked in '${bin:-/usr/lib/postgresql/*/bin}')"
  echo "$bin"
}

# Runs a command as the account that owns the cluster, from a directory it
# may enter.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    (cd / && runuser -u "$OS_USER" -- "$@")
  else
    "$@"
  fi
}

ensure_os_user() {
  [[ $(id -u) -eq 0 ]] || return 0
  id -u "$OS_USER" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$OS_USER"
}

port_in_use() {
  (exec 3<>"/dev/tcp/$HOST/$1") 2>/dev/null
}

# A port below the ephemeral range, picked at random so that clusters started
# side by side seldom collide; a bind that still loses a race is retried.
candidate_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 12000))
    port_in_use "$port" || {
      echo "$port"
      return 0
    }
  done
  die "no free loopback port found"
}

major_version() {
  "$1/postgres" --version | awk '{print $3}' | sed -E 's/^([0-9]+).*/\1/'
}

random_password() {
  echo "Pw$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')"
}

write_config() {
  local data=$1 sock=$2 major=$3
  {
    echo "listen_addresses = '$HOST'"
    if ((major >= 10)); then
      echo "unix_socket_directories = '$sock'"
      echo "password_encryption = 'scram-sha-256'"
    else
      echo "unix_socket_directory = '$sock'"
    fi
    echo "fsync = off"
    echo "synchronous_commit = off"
    echo "full_page_writes = off"
    echo "log_statement = 'all'"
    echo "log_line_prefix = '%m [%p] %q%u@%d '"
    echo "lc_messages = 'C'"
  } >>"$data/postgresql.conf"
  local method=md5
  ((major >= 10)) && method=scram-sha-256
  cat >"$data/pg_hba.conf" <<EOF
local all all trust
host all $PASSUSER $HOST/32 $method
host all +bwk_password_login $HOST/32 $method
host all all $HOST/32 trust
EOF
}

# Starts the server, moving to another port when the chosen one was taken
# between the check and the bind. Prints the port it got.
start_server() {
  local pgbin=$1 data=$2 log=$3 port
  for _ in 1 2 3 4 5; do
    port=$(candidate_port)
    echo "port = $port" >>"$data/postgresql.conf"
    if as_owner "$pgbin/pg_ctl" -D "$data" -l "$log" -w -t 60 start >/dev/null; then
      echo "$port"
      return 0
    fi
    grep -q 'could not bind\|could not create any TCP/IP sockets' "$log" || break
  done
  cat "$log" >&2
  die "the server did not start"
}

create_accounts() {
  local pgbin=$1 sock=$2 port=$3 password=$4 psql=$1/psql
  [[ -x $psql ]] || psql=psql
  as_owner "$psql" -X -q -v ON_ERROR_STOP=1 -h "$sock" -p "$port" -U "$SUPERUSER" -d postgres <<EOF
SET log_statement = 'none';
CREATE ROLE $PASSUSER LOGIN PASSWORD '$password';
-- Tests that need another password-checked login make it a member of this.
CREATE ROLE bwk_password_login NOLOGIN;
CREATE DATABASE $DATABASE OWNER $SUPERUSER;
\\connect $DATABASE
GRANT CREATE, USAGE ON SCHEMA public TO $PASSUSER;
EOF
}

write_env() {
  local file=$1
  shift
  : >"$file.tmp"
  while (($#)); do
    [[ $2 != *"'"* ]] || die "a value holds a single quote: $2"
    printf "%s='%s'\n" "$1" "$2" >>"$file.tmp"
    shift 2
  done
  mv "$file.tmp" "$file"
}

# Removes a cluster whose start failed half-way.
discard() {
  as_owner "$1/pg_ctl" -D "$2/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$2"
}

start() {
  local dir=$1 pgbin root data sock log port password major
  pgbin=$(find_pgbin "${2:-}")
  [[ -f $dir/env ]] && stop "$dir"
  mkdir -p "$dir"
  ensure_os_user
  major=$(major_version "$pgbin")

  root=$(mktemp -d "${TMPDIR:-/tmp}/bwkpg.XXXXXX")
  data=$root/data sock=$root/sock log=$root/server.log
  mkdir -p "$sock"
  [[ $(id -u) -ne 0 ]] || chown -R "$OS_USER:" "$root"
  # From here on a failure leaves nothing behind.
  trap "discard $(printf %q "$pgbin") $(printf %q "$root")" EXIT

  as_owner "$pgbin/initdb" -D "$data" -U "$SUPERUSER" -A trust -E UTF8 --locale=C --no-sync \
    >"$root/initdb.log" 2>&1 || {
    cat "$root/initdb.log" >&2
    false
  }
  write_config "$data" "$sock" "$major"
  as_owner touch "$log"
  port=$(start_server "$pgbin" "$data" "$log")
  password=$(random_password)
  create_accounts "$pgbin" "$sock" "$port" "$password"
  trap - EXIT

  write_env "$dir/env" BWK_PGHOST "$HOST" BWK_PGPORT "$port" BWK_PGDATABASE "$DATABASE" \
    BWK_PGSUPERUSER "$SUPERUSER" BWK_PGPASSUSER "$PASSUSER" BWK_PGPASSWORD "$password" \
    BWK_PGLOG "$log" BWK_PGBIN "$pgbin" BWK_PGDATA "$data" BWK_PGSOCKETDIR "$sock" \
    BWK_PGROOT "$root"
  echo "pgcluster: PostgreSQL $major on $HOST:$port, data in $data"
}

stop() {
  local dir=$1
  [[ -f $dir/env ]] || return 0
  local BWK_PGBIN BWK_PGDATA BWK_PGROOT
  # shellcheck disable=SC1091
  source "$dir/env"
  if [[ -d $BWK_PGDATA ]]; then
    as_owner "$BWK_PGBIN/pg_ctl" -D "$BWK_PGDATA" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [[ $BWK_PGROOT == */bwkpg.* ]] && rm -rf "$BWK_PGROOT"
  rm -f "$dir/env"
  rmdir "$dir" 2>/dev/null || true
  echo "pgcluster: stopped"
}

case "${1:-}" in
  start) [[ $# -ge 2 ]] || die "usage: $0 start DIR [PGBIN]"; start "$2" "${3:-}" ;;
  stop) [[ $# -ge 2 ]] || die "usage: $0 stop DIR"; stop "$2" ;;
  *) die "usage: $0 start|stop DIR [PGBIN]" ;;
esac
