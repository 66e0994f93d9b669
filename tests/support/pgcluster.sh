#!/usr/bin/env bash
# The throwaway cluster of the integration tests. The script lives with the
# tools, which start the same kind of cluster for dbxsql's sample database.
#
#   pgcluster.sh start DIR [PGBIN]   create a cluster, write DIR/env
#   pgcluster.sh stop DIR            stop it at once and remove everything
exec "$(dirname "${BASH_SOURCE[0]}")/../../tools/pgcluster" "$@"
