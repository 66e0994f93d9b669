#!/usr/bin/env bash
# A throwaway PgBouncer in front of the integration tests' cluster.
#
#   pgbouncer.sh start DIR CLUSTER_DIR MODE   MODE: session or transaction
#   pgbouncer.sh stop DIR
#
# The pooler listens on a free port of 127.0.0.1 and runs in its default
# configuration but for what a deployment must say: where the server is
# (every database of the cluster), where it listens, how clients log in
# (scram-sha-256, each login's secret asked of the server by bwk_super, the
# account PgBouncer itself logs in as) and the pool mode. Like the server,
# it refuses to run as root, so under root it runs as the cluster's
# account. DIR/env is the cluster's env file with the pooler's port, and
# DIR/pgpass bwk_super's password for it: a test process pointed at DIR/env
# (BWK_PGCLUSTER_ENV) reaches the server through the pooler.
set -euo pipefail
umask 077

readonly OS_USER=bwktest
readonly HOST=127.0.0.1

die() {
  echo "pgbouncer.sh: $*" >&2
  exit 1
}

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    (cd / && runuser -u "$OS_USER" -- "$@")
  else
    "$@"
  fi
}

# The value of KEY in a file of KEY='value' lines, without running the file.
read_setting() {
  local line
  while IFS= read -r line; do
    [[ $line == "$2="* ]] || continue
    line=${line#"$2="}
    line=${line#\'}
    echo "${line%\'}"
    return 0
  done <"$1"
}

port_in_use() {
  (exec 3<>"/dev/tcp/$HOST/$1") 2>/dev/null
}

stop() {
  local dir=$1 root pid
  [[ -f $dir/pooler ]] || return 0
  root=$(read_setting "$dir/pooler" BWK_POOLERROOT)
  if [[ $root == */bwkpgb.* ]]; then
    if [[ -f $root/pgbouncer.pid ]]; then
      pid=$(<"$root/pgbouncer.pid")
      kill -s INT "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -s KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$root"
  fi
  rm -f "$dir"/{pooler,env,pgpass}{,.tmp}
  rmdir "$dir" 2>/dev/null || true
}

start() {
  local dir=$1 cluster=$2 mode=$3 root port server_port password
  [[ $mode == session || $mode == transaction ]] || die "MODE is session or transaction"
  [[ -f $cluster/env ]] || die "no cluster in $cluster"
  command -v pgbouncer >/dev/null || die "pgbouncer is not installed (apt-get install pgbouncer)"
  stop "$dir"
  mkdir -p "$dir"
  root=$(mktemp -d "${TMPDIR:-/tmp}/bwkpgb.XXXXXXXX")
  printf "BWK_POOLERROOT='%s'\n" "$root" >"$dir/pooler"
  trap 'stop "$dir"' EXIT
  server_port=$(read_setting "$cluster/env" BWK_PGPORT)
  password=$(read_setting "$cluster/env" BWK_PGSUPERPASSWORD)
  printf '"bwk_super" "%s"\n' "$password" >"$root/userlist.txt"
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 12000))
    port_in_use "$port" || break
  done
  cat >"$root/pgbouncer.ini" <<EOF
[databases]
* = host=$HOST port=$server_port

[pgbouncer]
listen_addr = $HOST
listen_port = $port
unix_socket_dir =
auth_type = scram-sha-256
auth_file = $root/userlist.txt
auth_user = bwk_super
pool_mode = $mode
logfile = $root/pgbouncer.log
pidfile = $root/pgbouncer.pid
EOF
  [[ $(id -u) -ne 0 ]] || chown -R "$OS_USER:" "$root"
  as_owner pgbouncer -d -q "$root/pgbouncer.ini" || {
    cat "$root/pgbouncer.log" >&2 2>/dev/null
    die "pgbouncer did not start"
  }
  for _ in $(seq 1 100); do
    port_in_use "$port" && break
    sleep 0.1
  done
  port_in_use "$port" || die "pgbouncer does not listen on $port"
  sed "s/^BWK_PGPORT=.*/BWK_PGPORT='$port'/; s|^BWK_PGPASSFILE=.*|BWK_PGPASSFILE='$dir/pgpass'|" \
    "$cluster/env" >"$dir/env.tmp"
  printf '%s:%s:*:bwk_super:%s\n' "$HOST" "$port" "$password" >"$dir/pgpass"
  mv "$dir/env.tmp" "$dir/env"
  trap - EXIT
  echo "pgbouncer.sh: $mode pooling on $HOST:$port in front of port $server_port"
}

case "${1:-}" in
  start) [[ $# -eq 4 ]] || die "usage: $0 start DIR CLUSTER_DIR MODE"; start "$2" "$3" "$4" ;;
  stop) [[ $# -eq 2 ]] || die "usage: $0 stop DIR"; stop "$2" ;;
  *) die "usage: $0 start DIR CLUSTER_DIR MODE | stop DIR" ;;
esac
