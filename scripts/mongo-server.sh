#!/usr/bin/env bash
# The three MongoDB wire-protocol test servers of the tests
# (tests/mongo-server), on 127.0.0.1 only.
#
#   scripts/mongo-server.sh start|stop|restart|status
#
# Each lives in ${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/mongo/<name>
# (pid, port, server.log) and listens on a free port it writes to its port
# file, which the tests read: old/ (a server before 4.2, with $eval),
# modern/ (a current server, --modern) and closing/ (closes each connection
# at its sixth operation, --close-after 5). The servers keep their data in
# memory only. Needs Node.js and npm (scripts/install-deps.sh node); the
# first start installs the server's npm packages. `start` leaves running
# servers as they are; `stop` is harmless when nothing runs.
set -euo pipefail

readonly SERVERS_DIR=${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}
readonly MONGO_DIR=$SERVERS_DIR/mongo
readonly RUN=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/mongo-server/run.sh
readonly LOG_FILE=/dev/null
readonly SCRIPT_NAME=mongo-server.sh LOCK_NAME=mongo.lock
# shellcheck source=scripts/server-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/server-common.sh"

readonly NAMES=(old modern closing)
declare -A FLAGS=([old]="" [modern]="--modern" [closing]="--close-after 5")

instance() {  # name command [flags...]
    local name=$1
    shift
    # The servers must not inherit the lock (fd 9).
    KESTRUM_MONGO_DIR=$MONGO_DIR/$name "$RUN" "$@" 9>&-
}

start() {
    install -d -m 0755 "$MONGO_DIR"
    local name
    for name in "${NAMES[@]}"; do
        instance "$name" status >/dev/null 2>&1 && continue
        instance "$name" stop
        # shellcheck disable=SC2086 # the flags are words on purpose
        instance "$name" start ${FLAGS[$name]} >/dev/null || { stop; die "the $name server did not start"; }
    done
}

stop() {
    local name
    for name in "${NAMES[@]}"; do instance "$name" stop || true; done
}

restart() {
    stop
    start
}

status() {
    local name port failed=0
    for name in "${NAMES[@]}"; do
        if port=$(instance "$name" status 2>/dev/null); then
            echo "MongoDB test server $name running on 127.0.0.1:$port"
        else
            echo "MongoDB test server $name not running (in $MONGO_DIR/$name)"
            failed=3
        fi
    done
    return $failed
}

run_command "$@"
