#!/usr/bin/env bash
# Starts or stops the MongoDB test servers of the mongo tests, one folder
# each under DIR: old/ (a server before 4.2, with $eval), modern/ (a current
# server, --modern) and closing/ (closes each connection at its sixth
# operation, --close-after 5). The tests read DIR/<name>/port.
#   servers.sh start DIR
#   servers.sh stop DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server=$here/../mongo-server/run.sh
action=${1:-}
dir=${2:-}
[[ -n $dir && ( $action == start || $action == stop ) ]] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

declare -A flags=([old]="" [modern]="--modern" [closing]="--close-after 5")

stop_all() {
  for name in "${!flags[@]}"; do
    KESTRUM_MONGO_DIR=$dir/$name "$server" stop || true
  done
}

case $action in
  start)
    stop_all
    for name in "${!flags[@]}"; do
      # shellcheck disable=SC2086 # the flags are words on purpose
      KESTRUM_MONGO_DIR=$dir/$name "$server" start ${flags[$name]} >/dev/null || { stop_all; exit 1; }
      echo "$name: 127.0.0.1:$(<"$dir/$name/port")"
    done
    ;;
  stop) stop_all ;;
esac
