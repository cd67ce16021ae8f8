#!/usr/bin/env bash
# Starts or stops the test servers and writes the file the tests read.
#
#   scripts/servers.sh up|down [pg|mariadb|mongo|all]     (default: all)
#   source "${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/env.sh"
#
# These are all the servers of the tests: PostgreSQL, MariaDB and the three
# MongoDB wire-protocol test servers (scripts/mongo-server.sh). `up` checks
# the ODBC drivers, starts the servers (all at once) and writes env.sh;
# `down` stops them. env.sh always describes the servers that run
# afterwards, and is removed when none runs. Install the packages first with
# scripts/install-deps.sh servers and scripts/install-deps.sh node.
#
# env.sh exports KESTRUM_SERVERS_DIR, KESTRUM_TEST_PASSWORD and ODBCSYSINI (a
# private driver registry with the drivers' own logs off), and per server:
#   PostgreSQL: KESTRUM_PG_ODBC (DSN-less connection string of the test user),
#     KESTRUM_PG_PORT, KESTRUM_COPY_DIR (folder the server reads COPY files
#     from), KESTRUM_PG_ADMIN (psql command line of the superuser, over the
#     socket), KESTRUM_PG_ADMIN_ODBC (the same as a connection string),
#     KESTRUM_PG_SOCKET_DIR, KESTRUM_PG_SUPERUSER, KESTRUM_PG_CTL (this
#     server's script: `$KESTRUM_PG_CTL restart|stop|start`), KESTRUM_PG_LOG.
#   MariaDB: KESTRUM_MARIADB_ODBC, KESTRUM_MARIADB_PORT, KESTRUM_MARIADB_ADMIN
#     (mariadb client command line of the administrator, over the socket),
#     KESTRUM_MARIADB_ADMIN_ODBC, KESTRUM_MARIADB_SOCKET, KESTRUM_MARIADB_CTL,
#     KESTRUM_MARIADB_LOG.
#   MongoDB: KESTRUM_MONGO_TEST_SERVERS (the folder whose old/, modern/ and
#     closing/ hold each server's port file), KESTRUM_MONGO_CTL.
# The admin paths work for root (as in CI) or for the user who started them.
set -euo pipefail

SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly SCRIPT_DIR
export KESTRUM_SERVERS_DIR=${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}
export KESTRUM_PG_PORT=${KESTRUM_PG_PORT:-55432}
export KESTRUM_MARIADB_PORT=${KESTRUM_MARIADB_PORT:-53306}
export KESTRUM_TEST_PASSWORD=${KESTRUM_TEST_PASSWORD:-kestrum-test-pw}
readonly ENV_FILE=$KESTRUM_SERVERS_DIR/env.sh

die() { echo "servers.sh: $*" >&2; exit 1; }

# export_lines NAME VALUE...: `export NAME='VALUE'` lines for a shell to source.
export_lines() {
    while (($# >= 2)); do
        printf "export %s='%s'\n" "$1" "${2//\'/\'\\\'\'}"
        shift 2
    done
}

usage() { die "usage: servers.sh up|down [pg|mariadb|mongo|all]"; }

# A value inside an ODBC connection string: braced when it holds a character
# that would end or open an attribute.
odbc_value() {
    if [[ $1 == *[\;\{\}=]* || $1 == [[:space:]]* || $1 == *[[:space:]] ]]; then
        printf '{%s}' "${1//\}/\}\}}"
    else
        printf '%s' "$1"
    fi
}

pg_exports() {
    local dir=$KESTRUM_SERVERS_DIR/pg password
    password=$(odbc_value "$KESTRUM_TEST_PASSWORD")
    local odbc="Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$KESTRUM_PG_PORT;Database=kestrum;Uid=kestrum;Pwd=$password;CommLog=0;Debug=0"
    local admin_odbc="Driver={PostgreSQL Unicode};Server=$dir;Port=$KESTRUM_PG_PORT;Database=kestrum;Uid=postgres;CommLog=0;Debug=0"
    local admin="/usr/lib/postgresql/15/bin/psql -X -q -h $dir -p $KESTRUM_PG_PORT -U postgres -d kestrum"
    export_lines \
        KESTRUM_PG_ODBC "$odbc" \
        KESTRUM_PG_PORT "$KESTRUM_PG_PORT" \
        KESTRUM_COPY_DIR "$KESTRUM_SERVERS_DIR/copy" \
        KESTRUM_PG_ADMIN "$admin" \
        KESTRUM_PG_ADMIN_ODBC "$admin_odbc" \
        KESTRUM_PG_SOCKET_DIR "$dir" \
        KESTRUM_PG_SUPERUSER postgres \
        KESTRUM_PG_CTL "$SCRIPT_DIR/pg-server.sh" \
        KESTRUM_PG_LOG "$dir/server.log"
}

mariadb_exports() {
    local dir=$KESTRUM_SERVERS_DIR/mariadb password admin_user=root
    [[ $(id -u) -eq 0 ]] || admin_user=$(id -un)
    password=$(odbc_value "$KESTRUM_TEST_PASSWORD")
    local odbc="Driver={MariaDB Unicode};Server=127.0.0.1;Port=$KESTRUM_MARIADB_PORT;Database=kestrum;Uid=kestrum;Pwd=$password"
    local admin_odbc="Driver={MariaDB Unicode};Socket=$dir/mariadb.sock;Database=kestrum;Uid=$admin_user"
    local admin="mariadb --no-defaults -S $dir/mariadb.sock -u $admin_user kestrum"
    export_lines \
        KESTRUM_MARIADB_ODBC "$odbc" \
        KESTRUM_MARIADB_PORT "$KESTRUM_MARIADB_PORT" \
        KESTRUM_MARIADB_ADMIN "$admin" \
        KESTRUM_MARIADB_ADMIN_ODBC "$admin_odbc" \
        KESTRUM_MARIADB_SOCKET "$dir/mariadb.sock" \
        KESTRUM_MARIADB_CTL "$SCRIPT_DIR/mariadb-server.sh" \
        KESTRUM_MARIADB_LOG "$dir/server.log"
}

mongo_exports() {
    export_lines \
        KESTRUM_MONGO_TEST_SERVERS "$KESTRUM_SERVERS_DIR/mongo" \
        KESTRUM_MONGO_CTL "$SCRIPT_DIR/mongo-server.sh"
}

# A private copy of the driver registry with psqlODBC's communication and
# debug logs off: the Debian package registers the driver with CommLog=1,
# which leaves a log file behind for every process that connects.
write_driver_registry() {
    local dir=$KESTRUM_SERVERS_DIR/odbc
    install -d -m 0755 "$dir"
    sed -E -e 's/^(CommLog|Debug)[[:space:]]*=.*/\1=0/' /etc/odbcinst.ini >"$dir/odbcinst.ini.tmp.$$"
    : >"$dir/odbc.ini"
    chmod 0644 "$dir/odbcinst.ini.tmp.$$" "$dir/odbc.ini"
    mv -f "$dir/odbcinst.ini.tmp.$$" "$dir/odbcinst.ini"
}

write_env_file() {
    local pg_up=false mariadb_up=false mongo_up=false
    "$SCRIPT_DIR/pg-server.sh" status >/dev/null 2>&1 && pg_up=true
    "$SCRIPT_DIR/mariadb-server.sh" status >/dev/null 2>&1 && mariadb_up=true
    "$SCRIPT_DIR/mongo-server.sh" status >/dev/null 2>&1 && mongo_up=true
    if ! $pg_up && ! $mariadb_up && ! $mongo_up; then
        rm -f "$ENV_FILE"
        return
    fi
    local tmp=$ENV_FILE.tmp.$$
    {
        echo "# Written by scripts/servers.sh: the test servers that run now."
        export_lines \
            KESTRUM_SERVERS_DIR "$KESTRUM_SERVERS_DIR" \
            KESTRUM_TEST_PASSWORD "$KESTRUM_TEST_PASSWORD" \
            ODBCSYSINI "$KESTRUM_SERVERS_DIR/odbc"
        if $pg_up; then pg_exports; fi
        if $mariadb_up; then mariadb_exports; fi
        if $mongo_up; then mongo_exports; fi
    } >"$tmp"
    chmod 0644 "$tmp"
    mv -f "$tmp" "$ENV_FILE"
}

# run_each COMMAND SERVER...: runs `<server>-server.sh COMMAND` for all of
# them at once, then reports every failure with its own output.
run_each() {
    local command=$1 server failed=0
    shift
    local -A pids outputs
    for server in "$@"; do
        outputs[$server]=$(mktemp)
        "$SCRIPT_DIR/$server-server.sh" "$command" >"${outputs[$server]}" 2>&1 &
        pids[$server]=$!
    done
    for server in "$@"; do
        if ! wait "${pids[$server]}"; then
            echo "servers.sh: $server $command failed:" >&2
            cat "${outputs[$server]}" >&2
            failed=1
        fi
        rm -f "${outputs[$server]}"
    done
    return $failed
}

action=${1:-}
case "${2:-all}" in
    pg)      servers=(pg) ;;
    mariadb) servers=(mariadb) ;;
    mongo)   servers=(mongo) ;;
    all)     servers=(pg mariadb mongo) ;;
    *)       usage ;;
esac

case "$action" in
    up)
        "$SCRIPT_DIR/odbc-drivers.sh"
        install -d -m 0755 "$KESTRUM_SERVERS_DIR"
        write_driver_registry
        status=0
        run_each start "${servers[@]}" || status=1
        write_env_file
        exit $status
        ;;
    down)
        status=0
        run_each stop "${servers[@]}" || status=1
        write_env_file
        exit $status
        ;;
    *)
        usage
        ;;
esac
