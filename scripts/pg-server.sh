#!/usr/bin/env bash
# A throwaway PostgreSQL 15 for the tests, on 127.0.0.1 only.
#
#   scripts/pg-server.sh start|stop|restart|status
#
# Lives in ${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/pg (data/, server.log and
# the unix socket), listens on 127.0.0.1:${KESTRUM_PG_PORT:-55432}. Runs as the
# `postgres` OS user when started by root, else as the calling user; the
# superuser is `postgres`, reached over the socket without a password.
# `start` creates the cluster when it is new, then (every time) the database
# `kestrum` and the login `kestrum` with ${KESTRUM_TEST_PASSWORD:-kestrum-test-pw},
# allowed to read server files (COPY FROM a file), and the copy folder
# ${KESTRUM_SERVERS_DIR}/copy that the server reads copy files from.
# All commands are idempotent; `stop` is harmless when nothing runs.
set -euo pipefail

readonly PG_BIN=/usr/lib/postgresql/15/bin
readonly SERVERS_DIR=${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}
readonly PG_DIR=$SERVERS_DIR/pg
readonly DATA_DIR=$PG_DIR/data
readonly LOG_FILE=$PG_DIR/server.log
readonly COPY_DIR=$SERVERS_DIR/copy
readonly PORT=${KESTRUM_PG_PORT:-55432}
readonly PASSWORD=${KESTRUM_TEST_PASSWORD:-kestrum-test-pw}
readonly SUPERUSER=postgres
readonly START_TIMEOUT_SECONDS=60
readonly SCRIPT_NAME=pg-server.sh LOCK_NAME=pg.lock
# shellcheck source=scripts/server-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/server-common.sh"

if [[ $(id -u) -eq 0 ]]; then
    readonly OS_USER=postgres
    id "$OS_USER" >/dev/null 2>&1 || die "OS user '$OS_USER' is missing (run scripts/install-deps.sh servers)"
    as_server_user() { runuser -u "$OS_USER" -- "$@"; }
else
    OS_USER=$(id -un)
    readonly OS_USER
    as_server_user() { "$@"; }
fi

[[ -x $PG_BIN/pg_ctl ]] || die "PostgreSQL 15 is not installed (run scripts/install-deps.sh servers)"

# The server's output goes to the log, never to the caller's terminal or pipe:
# a test runner waiting for its pipe to close would otherwise wait for the server.
# Nor may it inherit the lock (fd 9).
pg_ctl() { as_server_user "$PG_BIN/pg_ctl" -D "$DATA_DIR" -l "$LOG_FILE" "$@" </dev/null >/dev/null 9>&-; }

admin_psql() {
    "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$PG_DIR" -p "$PORT" -U "$SUPERUSER" "$@"
}

is_running() {
    [[ -f $DATA_DIR/PG_VERSION ]] && as_server_user "$PG_BIN/pg_ctl" -D "$DATA_DIR" status >/dev/null 2>&1
}

create_cluster() {
    install -d -m 0755 "$SERVERS_DIR"
    install -d -m 0700 -o "$OS_USER" "$PG_DIR"
    local init_log
    init_log=$(mktemp)
    # Local (socket) connections are trusted: the socket lives in a folder only
    # the server's OS user (and root) may enter. TCP needs a password.
    if ! as_server_user "$PG_BIN/initdb" -D "$DATA_DIR" -U "$SUPERUSER" --no-sync \
            --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
            </dev/null >"$init_log" 2>&1; then
        cat "$init_log" >&2
        rm -f "$init_log"
        die "initdb failed in $DATA_DIR"
    fi
    rm -f "$init_log"
    as_server_user tee -a "$DATA_DIR/postgresql.conf" >/dev/null <<CONF

# Throwaway test server: loopback only, socket beside the data.
listen_addresses = '127.0.0.1'
port = $PORT
unix_socket_directories = '$PG_DIR'
unix_socket_permissions = 0700
CONF
}

wait_until_ready() {
    local deadline=$((SECONDS + START_TIMEOUT_SECONDS))
    until "$PG_BIN/pg_isready" -q -h 127.0.0.1 -p "$PORT" -t 2; do
        ((SECONDS < deadline)) || show_log_and_die "server did not answer within ${START_TIMEOUT_SECONDS} s"
        sleep 0.2
    done
}

# Creates or refreshes the test database, login and rights.
prepare_database() {
    # psql variables quote the password and names, so any text is safe.
    admin_psql -d postgres -v password="$PASSWORD" <<'SQL' >/dev/null || show_log_and_die "could not create the test user and database"
SELECT 'CREATE ROLE kestrum LOGIN'
 WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kestrum') \gexec
ALTER ROLE kestrum LOGIN PASSWORD :'password';
SELECT 'CREATE DATABASE kestrum OWNER kestrum'
 WHERE NOT EXISTS (SELECT FROM pg_database WHERE datname = 'kestrum') \gexec
GRANT pg_read_server_files TO kestrum;
GRANT CREATE, CONNECT, TEMPORARY ON DATABASE kestrum TO kestrum;
SQL
    admin_psql -d kestrum -c 'GRANT CREATE, USAGE ON SCHEMA public TO kestrum' >/dev/null \
        || show_log_and_die "could not grant the schema rights"
}

prepare_copy_folder() {
    # Written by the program (any user), read by the server's OS user.
    install -d -m 0755 "$SERVERS_DIR"
    install -d -m 1777 "$COPY_DIR"
    chmod 1777 "$COPY_DIR"
}

start() {
    mark_log
    [[ -f $DATA_DIR/PG_VERSION ]] || create_cluster
    if ! is_running; then
        pg_ctl -w -t "$START_TIMEOUT_SECONDS" start || show_log_and_die "server did not start"
    fi
    wait_until_ready
    prepare_database
    prepare_copy_folder
}

stop() {
    mark_log
    is_running || return 0
    pg_ctl -w -t 60 -m fast stop || show_log_and_die "server did not stop"
}

restart() {
    mark_log
    is_running || { start; return; }
    pg_ctl -w -t "$START_TIMEOUT_SECONDS" -m fast restart || show_log_and_die "server did not restart"
    wait_until_ready
}

status() {
    if is_running; then
        echo "PostgreSQL running on 127.0.0.1:$PORT, data in $DATA_DIR"
    else
        echo "PostgreSQL not running (data in $DATA_DIR)"
        return 3
    fi
}

run_command "$@"
