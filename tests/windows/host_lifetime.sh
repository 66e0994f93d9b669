#!/usr/bin/env bash
# Runs bwk_host_lifetime.exe under Wine against the test cluster:
#   host_lifetime.sh WINE_RUN PROGRAM DRIVER ENV_FILE MODE
# The superuser's password comes from the cluster's password file.
set -euo pipefail
wine_run=$1 program=$2 driver=$3 env_file=$4 mode=$5
# shellcheck disable=SC1090
. "$env_file"
export PGPASSFILE=$BWK_PGPASSFILE
cd "$(dirname "$program")"
exec "$wine_run" "$program" "$mode" "$driver" \
  "$BWK_PGHOST:$BWK_PGPORT/$BWK_PGDATABASE" "$BWK_PGSUPERUSER"
