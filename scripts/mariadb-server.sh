#!/usr/bin/env bash
# A throwaway MariaDB for the tests, on 127.0.0.1 only.
#
#   scripts/mariadb-server.sh start|stop|restart|status
#
# Lives in ${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/mariadb (data/, socket,
# pid file, server.log), listens on 127.0.0.1:${KESTRUM_MARIADB_PORT:-53306},
# with local_infile on. Reads no option file, so a system-wide MariaDB and its
# configuration are left alone. Runs as the `mysql` OS user when started by
# root, else as the calling user; that OS user is the administrator over the
# socket (unix_socket authentication, no password).
# `start` creates the data folder when it is new, then (every time) the
# database `kestrum` and the user `kestrum`@'127.0.0.1' and @'localhost' with
# ${KESTRUM_TEST_PASSWORD:-kestrum-test-pw} and all rights on `kestrum`.*.
# All commands are idempotent; `stop` is harmless when nothing runs.
set -euo pipefail

readonly SERVERS_DIR=${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}
readonly MARIADB_DIR=$SERVERS_DIR/mariadb
readonly DATA_DIR=$MARIADB_DIR/data
readonly SOCKET=$MARIADB_DIR/mariadb.sock
readonly PID_FILE=$MARIADB_DIR/mariadb.pid
readonly LOG_FILE=$MARIADB_DIR/server.log
readonly PORT=${KESTRUM_MARIADB_PORT:-53306}
readonly PASSWORD=${KESTRUM_TEST_PASSWORD:-kestrum-test-pw}
readonly START_TIMEOUT_SECONDS=60
readonly STOP_TIMEOUT_SECONDS=60
readonly SCRIPT_NAME=mariadb-server.sh LOCK_NAME=mariadb.lock
# shellcheck source=scripts/server-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/server-common.sh"

if [[ $(id -u) -eq 0 ]]; then
    readonly OS_USER=mysql ADMIN_USER=root
    id "$OS_USER" >/dev/null 2>&1 || die "OS user '$OS_USER' is missing (run scripts/install-deps.sh servers)"
else
    OS_USER=$(id -un) ADMIN_USER=$(id -un)
    readonly OS_USER ADMIN_USER
fi

# /usr/sbin is often missing from a normal user's PATH.
MARIADBD=$(command -v mariadbd || echo /usr/sbin/mariadbd)
readonly MARIADBD
[[ -x $MARIADBD ]] || die "MariaDB is not installed (run scripts/install-deps.sh servers)"

admin_client() { mariadb --no-defaults -S "$SOCKET" -u "$ADMIN_USER"; }

# The pid of our server when it runs, checked against the process itself so
# that a stale pid file never names somebody else's process.
running_pid() {
    local pid
    [[ -f $PID_FILE ]] || return 1
    pid=$(<"$PID_FILE")
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "--datadir=$DATA_DIR " || return 1
    echo "$pid"
}

create_data_folder() {
    install -d -m 0755 "$SERVERS_DIR"
    install -d -m 0750 -o "$OS_USER" "$MARIADB_DIR"
    local init_log
    init_log=$(mktemp)
    local user_options=()
    [[ $(id -u) -eq 0 ]] && user_options=(--user="$OS_USER")
    if ! mariadb-install-db --no-defaults "${user_options[@]}" --datadir="$DATA_DIR" \
            --auth-root-authentication-method=socket --auth-root-socket-user="$ADMIN_USER" \
            --skip-test-db --skip-name-resolve </dev/null >"$init_log" 2>&1; then
        cat "$init_log" >&2
        rm -f "$init_log"
        rm -rf "$DATA_DIR"
        die "mariadb-install-db failed in $DATA_DIR"
    fi
    rm -f "$init_log"
}

# Starts the server in the background and sets launched_pid.
launched_pid=
launch() {
    local user_options=()
    [[ $(id -u) -eq 0 ]] && user_options=(--user="$OS_USER")
    # The server reopens its log after giving up root: it must own the file.
    touch "$LOG_FILE"
    [[ $(id -u) -eq 0 ]] && chown "$OS_USER" "$LOG_FILE"
    # setsid: the server outlives this script and holds none of its pipes.
    setsid "$MARIADBD" --no-defaults "${user_options[@]}" \
        --datadir="$DATA_DIR" --socket="$SOCKET" --pid-file="$PID_FILE" \
        --log-error="$LOG_FILE" --port="$PORT" --bind-address=127.0.0.1 \
        --skip-name-resolve --local-infile=1 --character-set-server=utf8mb4 \
        </dev/null >>"$LOG_FILE" 2>&1 9>&- &
    launched_pid=$!
}

# True while the process we launched lives (a dead child stays a zombie
# until waited for, so kill -0 alone is not enough).
launched_alive() {
    [[ -z $launched_pid ]] && return 0
    local state
    state=$(awk '{print $3}' "/proc/$launched_pid/stat" 2>/dev/null) || return 1
    [[ $state != Z ]]
}

wait_until_ready() {
    local deadline=$((SECONDS + START_TIMEOUT_SECONDS))
    until mariadb-admin --no-defaults -S "$SOCKET" -u "$ADMIN_USER" --connect-timeout=2 ping >/dev/null 2>&1; do
        launched_alive || show_log_and_die "server exited during start"
        ((SECONDS < deadline)) || show_log_and_die "server did not answer within ${START_TIMEOUT_SECONDS} s"
        sleep 0.2
    done
}

# Creates or refreshes the test database, users and rights.
prepare_database() {
    local quoted=${PASSWORD//\\/\\\\}
    quoted=${quoted//\'/\'\'}
    admin_client <<SQL || show_log_and_die "could not create the test user and database"
CREATE DATABASE IF NOT EXISTS kestrum CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS 'kestrum'@'127.0.0.1';
CREATE USER IF NOT EXISTS 'kestrum'@'localhost';
ALTER USER 'kestrum'@'127.0.0.1' IDENTIFIED BY '$quoted';
ALTER USER 'kestrum'@'localhost' IDENTIFIED BY '$quoted';
GRANT ALL PRIVILEGES ON kestrum.* TO 'kestrum'@'127.0.0.1';
GRANT ALL PRIVILEGES ON kestrum.* TO 'kestrum'@'localhost';
SQL
}

start() {
    mark_log
    [[ -d $DATA_DIR/mysql ]] || create_data_folder
    if ! running_pid >/dev/null; then
        [[ -S $SOCKET ]] && rm -f "$SOCKET"
        launch
    fi
    wait_until_ready
    prepare_database
}

stop() {
    mark_log
    local pid
    pid=$(running_pid) || return 0
    kill -TERM "$pid"
    local deadline=$((SECONDS + STOP_TIMEOUT_SECONDS))
    while kill -0 "$pid" 2>/dev/null; do
        ((SECONDS < deadline)) || show_log_and_die "server (pid $pid) did not stop within ${STOP_TIMEOUT_SECONDS} s"
        sleep 0.1
    done
}

restart() {
    stop
    start
}

status() {
    local pid
    if pid=$(running_pid); then
        echo "MariaDB running on 127.0.0.1:$PORT (pid $pid), data in $DATA_DIR"
    else
        echo "MariaDB not running (data in $DATA_DIR)"
        return 3
    fi
}

run_command "$@"
