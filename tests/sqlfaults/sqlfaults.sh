#!/usr/bin/env bash
# SQL runs of the real executable under real faults.
#
#   sqlfaults.sh CASE KESTRUM_EXECUTABLE SOURCE_DIR [BUILD_KIND]
#
# CASE is one of
#   pg-backends-killed       every session of the run terminated every 5 s
#   mariadb-backends-killed  the same with KILL on MariaDB
#   pg-restarted             PostgreSQL restarted in the middle of the run
#   pg-down                  PostgreSQL down for longer than the retries last
#   pg-clean-run             a short run with every item kind (for the
#                            sanitizer builds)
# The PostgreSQL cases that disturb the server start a private one of their
# own (scripts/servers.sh under a folder and port of their own); the others
# use the test servers of scripts/servers.sh through their env.sh, and skip
# (exit 77) when those are not running. Every case checks that the password
# of the connection string shows nowhere in the console, kestrum.log or
# KestrumResult.xls, and prints one line: what was injected, what was
# verified.
set -euo pipefail

readonly CASE=${1:?case} KESTRUM=${2:?executable} SOURCE_DIR=${3:?source folder}
# How the executable was built, for the report line: "AddressSanitizer" ...
readonly BUILD_KIND=${4:-plain}
readonly SKIP=77
readonly SHARED_ENV=${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/env.sh

WORK=$(mktemp -d /tmp/kestrum-sqlfaults.XXXXXX)
chmod 0755 "$WORK"
PRIVATE_SERVERS=""
INJECTOR_PID=""

fail() { echo "FAILED ($CASE): $*" >&2; show_run >&2; exit 1; }

show_run() {
    [[ -f $WORK/run/console.txt ]] || return 0
    echo "--- console (last 40 lines)"; tail -n 40 "$WORK/run/console.txt"
    echo "--- stderr (last 20 lines)"; tail -n 20 "$WORK/run/stderr.txt" 2>/dev/null || true
}

cleanup() {
    set +e
    [[ -n $INJECTOR_PID ]] && kill "$INJECTOR_PID" 2>/dev/null
    if [[ -n $PRIVATE_SERVERS ]]; then
        KESTRUM_SERVERS_DIR=$PRIVATE_SERVERS KESTRUM_PG_PORT=$PRIVATE_PORT \
            "$SOURCE_DIR/scripts/servers.sh" down pg >/dev/null 2>&1 || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

skip() { echo "skipped: $* (start the test servers with scripts/servers.sh up)"; exit "$SKIP"; }

use_shared_servers() {
    [[ -f $SHARED_ENV ]] || skip "no test servers ($SHARED_ENV is missing)"
    # shellcheck disable=SC1090
    . "$SHARED_ENV"
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A private PostgreSQL in $WORK/servers on a free port from $1 on; cases
# that run at the same time start from ports of their own, and a port
# taken in between moves the server on to the next one.
start_private_pg() {  # first-port
    [[ -x /usr/lib/postgresql/15/bin/pg_ctl ]] || skip "PostgreSQL 15 is not installed"
    local port=$1 attempt
    PRIVATE_SERVERS=$WORK/servers
    for attempt in 1 2 3 4 5; do
        while port_in_use "$port"; do port=$((port + 1)); done
        PRIVATE_PORT=$port
        rm -rf "$PRIVATE_SERVERS"
        install -d -m 0755 "$PRIVATE_SERVERS"
        if KESTRUM_SERVERS_DIR=$PRIVATE_SERVERS KESTRUM_PG_PORT=$PRIVATE_PORT KESTRUM_TEST_PASSWORD=sqlfaults-Secret-$$ \
            "$SOURCE_DIR/scripts/servers.sh" up pg >"$WORK/servers.log" 2>&1; then
            # shellcheck disable=SC1091
            . "$PRIVATE_SERVERS/env.sh"
            return 0
        fi
        port=$((port + 1))
    done
    cat "$WORK/servers.log" >&2
    fail "the private PostgreSQL did not start"
}

pg_admin() { $KESTRUM_PG_ADMIN -v ON_ERROR_STOP=1 -At "$@"; }
mariadb_admin() { $KESTRUM_MARIADB_ADMIN -N -B "$@"; }

password_of() { sed -n 's/.*[Pp][Ww][Dd]=\([^;]*\).*/\1/p' <<<"$1"; }

# Two test tables in this catalog order: <prefix>_a without a key, which
# gets every item kind (INSERT and COPY items of one step carry the same
# generated keys) and holds the row its UPDATE items aim at, and
# <prefix>_b_keyed with a primary key, which gets only INSERT items when
# SQLTypes starts with 2.
TABLES=()
create_tables() {  # postgres|mariadb
    local prefix=sqlf_$$_$RANDOM
    TABLES=("${prefix}_a" "${prefix}_b_keyed")
    if [[ $1 == postgres ]]; then
        pg_admin >/dev/null <<SQL
CREATE TABLE ${TABLES[0]} (id bigint, qty integer, small smallint, price double precision, note varchar(40));
CREATE TABLE ${TABLES[1]} (id bigint PRIMARY KEY, qty integer, small smallint, price double precision, note varchar(40));
ALTER TABLE ${TABLES[0]} OWNER TO kestrum;
ALTER TABLE ${TABLES[1]} OWNER TO kestrum;
INSERT INTO ${TABLES[0]} VALUES (5, 1, 1, 1.5, 'keep'), (-10000, 2, 2, 2.5, 'before');
SQL
    else
        mariadb_admin <<SQL
CREATE TABLE ${TABLES[0]} (id bigint, qty integer, small smallint, price double, note varchar(40));
CREATE TABLE ${TABLES[1]} (id bigint PRIMARY KEY, qty integer, small smallint, price double, note varchar(40));
INSERT INTO ${TABLES[0]} VALUES (5, 1, 1, 1.5, 'keep'), (-10000, 2, 2, 2.5, 'before');
SQL
    fi
}

drop_tables() {  # postgres|mariadb
    local table
    for table in "${TABLES[@]}"; do
        if [[ $1 == postgres ]]; then pg_admin -c "DROP TABLE IF EXISTS $table" >/dev/null 2>&1 || true
        else mariadb_admin -e "DROP TABLE IF EXISTS $table" >/dev/null 2>&1 || true; fi
    done
}

count_rows() {  # postgres|mariadb table [where]
    if [[ $1 == postgres ]]; then pg_admin -c "SELECT count(*) FROM $2 ${3:-}"
    else mariadb_admin -e "SELECT count(*) FROM $2 ${3:-}"; fi
}

total_rows() {  # postgres|mariadb
    local sum=0 table
    for table in "${TABLES[@]}"; do sum=$((sum + $(count_rows "$1" "$table"))); done
    echo "$sum"
}

json_string() { local s=${1//\\/\\\\}; printf '"%s"' "${s//\"/\\\"}"; }

# write_config DBTYPE CONNECTION SECONDS SQLTYPES [IDS [INSERT_BATCH]]
write_config() {
    local paraccel=""
    if [[ $1 == paraccel ]]; then
        paraccel=", \"ParaccelSetting\": {\"RemotePath\": $(json_string "$KESTRUM_COPY_DIR/"), \"CopyPath\": $(json_string "$KESTRUM_COPY_DIR/"), \"CopyBatch\": 300}"
    fi
    install -d "$WORK/run"
    cat >"$WORK/run/config.json" <<JSON
{"TestConfig": {"ServerThreadsCount": 2, "ClientThreadsCount": 4, "ConnectionCount": 4,
                "GenerateIDsCount": ${5:-0}, "TestDurationSeconds": $3},
 "ODBCConfig": {"ConnectionString": $(json_string "$2"), "TestDataFile": "", "DBType": "$1"$paraccel,
                "InsertBatchSize": ${6:-100}, "TestTableList": "${TABLES[0]}, ${TABLES[1]}"},
 "SQLSimulate": {"EachInsertSQLTableSize": 10, "SQLTypes": "$4"}}
JSON
}

# Runs the program in $WORK/run, bounded by $1 seconds; sets RUN_EXIT.
run_kestrum() {
    set +e
    (cd "$WORK/run" && timeout -k 5 "$1" "$KESTRUM" config.json >console.txt 2>stderr.txt)
    RUN_EXIT=$?
    set -e
    ((RUN_EXIT != 124 && RUN_EXIT != 137)) || fail "the run did not end within $1 s (a thread hangs)"
}

number_after() { sed -n "s/^$1\([-0-9]*\).*/\1/p" "$WORK/run/console.txt" | tail -n 1; }
verdict() { tail -n 1 "$WORK/run/KestrumResult.xls" 2>/dev/null | awk -F'\t' '{print $NF}'; }

expect_no_secret() {  # password
    local file
    [[ -n $1 ]] || fail "no password in the connection string"
    for file in console.txt stderr.txt kestrum.log KestrumResult.xls; do
        [[ -f $WORK/run/$file ]] || continue
        ! grep -qF -- "$1" "$WORK/run/$file" || fail "the password shows in $file"
    done
}

expect_no_sanitizer_report() {
    ! grep -qE 'ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error:' \
        "$WORK/run/stderr.txt" "$WORK/run/console.txt" || fail "a sanitizer reported"
}

# The run ended normally, every row handed over arrived once: the growth of
# the tables equals "Total Insert and copy rows", the verdict is "match",
# and the keyed table holds every generated key once.
expect_matching_run() {  # postgres|mariadb rows-before
    expect_no_sanitizer_report
    ((RUN_EXIT == 0)) || fail "exit code $RUN_EXIT"
    local sent after
    sent=$(number_after 'Total Insert and copy rows: ')
    after=$(total_rows "$1")
    [[ -n $sent ]] || fail "no total of rows"
    ((sent > 0)) || fail "no row was handed over"
    ((after - $2 == sent)) || fail "the tables grew by $((after - $2)) rows, $sent were handed over"
    [[ $(verdict) == match ]] || fail "verdict '$(verdict)'"
    grep -q 'All Insert and copy Statements succeeded' "$WORK/run/console.txt" || fail "no success line"
    grep -q '^Inserted and copied rows not written: 0 ' "$WORK/run/console.txt" || fail "inserted rows were not written"
    grep -q '^Updated rows not written: 0$' "$WORK/run/console.txt" || fail "updated rows were not written"
    MATCHED_ROWS=$sent
}

expect_distinct_keys() {  # postgres|mariadb
    local keyed=${TABLES[1]} all distinct
    all=$(count_rows "$1" "$keyed")
    distinct=$(count_rows "$1" "(SELECT DISTINCT id FROM $keyed) AS d")
    ((all == distinct)) || fail "$keyed holds $all rows but $distinct keys"
}

# Terminates the program's sessions every $2 s while the run lasts.
start_killer() {  # postgres|mariadb interval
    (
        while sleep "$2"; do
            if [[ $1 == postgres ]]; then
                pg_admin -c "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity
                             WHERE usename = '$KILLED_USER' AND pid <> pg_backend_pid()" 2>/dev/null
            else
                local ids id n=0
                ids=$(mariadb_admin -e "SELECT id FROM information_schema.processlist WHERE user = '$KILLED_USER'" 2>/dev/null) || continue
                for id in $ids; do mariadb_admin -e "KILL $id" 2>/dev/null && n=$((n + 1)); done
                echo "$n"
            fi
        done >"$WORK/kills.txt"
    ) &
    INJECTOR_PID=$!
}

stop_injector() {
    [[ -n $INJECTOR_PID ]] || return 0
    kill "$INJECTOR_PID" 2>/dev/null || true
    wait "$INJECTOR_PID" 2>/dev/null || true
    INJECTOR_PID=""
}

sessions_killed() { awk '{s += $1} END {print s + 0}' "$WORK/kills.txt"; }
kill_rounds() { awk '$1 > 0' "$WORK/kills.txt" | wc -l; }

report() {
    local built=""
    [[ $BUILD_KIND == plain ]] || built=" ($BUILD_KIND build)"
    echo "injected: $1$built; verified: $2"
}

case_pg_backends_killed() {
    start_private_pg $((${KESTRUM_PG_PORT:-55432} + 12))
    KILLED_USER=kestrum
    create_tables postgres
    local before; before=$(total_rows postgres)
    write_config paraccel "$KESTRUM_PG_ODBC" 30 "2,1,1,1"
    start_killer postgres 5
    run_kestrum 150
    stop_injector
    expect_matching_run postgres "$before"
    expect_distinct_keys postgres
    expect_no_secret "$(password_of "$KESTRUM_PG_ODBC")"
    (($(kill_rounds) >= 3)) || fail "only $(kill_rounds) rounds found sessions to terminate"
    report "pg_terminate_backend on all $(sessions_killed) sessions of the run in $(kill_rounds) rounds, every 5 s of a 30 s \"paraccel\" run (INSERT, SELECT, UPDATE, COPY)" \
        "exit 0, \"match\", $MATCHED_ROWS rows handed over = table growth, keys distinct, none given up, no password shown"
}

case_mariadb_backends_killed() {
    use_shared_servers
    [[ -n ${KESTRUM_MARIADB_ODBC:-} ]] || skip "no MariaDB test server"
    # A login of this test's own, so that only its sessions are killed.
    KILLED_USER=sqlf_$$
    local password=sqlfaults-Secret-$$
    mariadb_admin <<SQL
CREATE USER '$KILLED_USER'@'%' IDENTIFIED BY '$password';
CREATE USER '$KILLED_USER'@'localhost' IDENTIFIED BY '$password';
GRANT ALL ON kestrum.* TO '$KILLED_USER'@'%';
GRANT ALL ON kestrum.* TO '$KILLED_USER'@'localhost';
SQL
    create_tables mariadb
    trap 'set +e; drop_tables mariadb; mariadb_admin -e "DROP USER IF EXISTS '"'$KILLED_USER'@'%'"', '"'$KILLED_USER'@'localhost'"'" >/dev/null 2>&1; cleanup' EXIT
    local before connection
    before=$(total_rows mariadb)
    connection=$(sed "s/Uid=[^;]*/Uid=$KILLED_USER/; s/Pwd=[^;]*/Pwd=$password/" <<<"$KESTRUM_MARIADB_ODBC")
    write_config mysql "$connection" 30 "2,1,1,0"
    start_killer mariadb 5
    run_kestrum 150
    stop_injector
    expect_matching_run mariadb "$before"
    expect_distinct_keys mariadb
    expect_no_secret "$password"
    # A session lost after its CREATE PROCEDURE leaves the procedure behind;
    # the thread's next UPDATE batch must not trip over it.
    ! grep -q 'already exists' "$WORK/run/kestrum.log" || fail "an UPDATE batch met a procedure left behind"
    (($(kill_rounds) >= 3)) || fail "only $(kill_rounds) rounds found sessions to kill"
    report "KILL on all $(sessions_killed) sessions of the run in $(kill_rounds) rounds, every 5 s of a 30 s \"mysql\" run (INSERT, SELECT, UPDATE)" \
        "exit 0, \"match\", $MATCHED_ROWS rows handed over = table growth, keys distinct, none given up, no UPDATE batch failed on a leftover procedure, no password shown"
}

case_pg_restarted() {
    start_private_pg $((${KESTRUM_PG_PORT:-55432} + 20))
    create_tables postgres
    local before; before=$(total_rows postgres)
    write_config paraccel "$KESTRUM_PG_ODBC" 12 "2,1,1,1"
    ( sleep 5; "$KESTRUM_PG_CTL" restart >"$WORK/restart.txt" 2>&1 ) &
    INJECTOR_PID=$!
    run_kestrum 150
    wait "$INJECTOR_PID" || fail "the restart failed: $(cat "$WORK/restart.txt")"
    INJECTOR_PID=""
    expect_matching_run postgres "$before"
    expect_distinct_keys postgres
    expect_no_secret "$(password_of "$KESTRUM_PG_ODBC")"
    report "pg_ctl restart -m fast of the server 5 s into a 12 s \"paraccel\" run (INSERT, SELECT, UPDATE, COPY)" \
        "exit 0, \"match\", $MATCHED_ROWS rows handed over = table growth, keys distinct, no password shown"
}

case_pg_down() {
    start_private_pg $((${KESTRUM_PG_PORT:-55432} + 28))
    create_tables postgres
    local before; before=$(total_rows postgres)
    # The writers end before the server goes: the readers' last writes
    # and the final flush meet the stopped server.
    write_config paraccel "$KESTRUM_PG_ODBC" 2 "2,0,0,1"
    (
        # Stopped once the run's first rows arrive, started again after
        # five attempts with their pauses of 10 s have passed.
        until [[ -s $WORK/run/console.txt ]] && grep -q 'ServerThread' "$WORK/run/console.txt"; do sleep 0.1; done
        sleep 1
        "$KESTRUM_PG_CTL" stop
        sleep 44
        "$KESTRUM_PG_CTL" start
    ) >"$WORK/stop.txt" 2>&1 &
    INJECTOR_PID=$!
    run_kestrum 120
    wait "$INJECTOR_PID" || fail "stopping or starting the server failed: $(cat "$WORK/stop.txt")"
    INJECTOR_PID=""
    ((RUN_EXIT == 0)) || fail "exit code $RUN_EXIT"
    local given_up sent after
    given_up=$(number_after 'Inserted and copied rows not written: ')
    sent=$(number_after 'Total Insert and copy rows: ')
    after=$(total_rows postgres)
    [[ -n $given_up ]] && ((given_up > 0)) || fail "no rows reported as given up"
    [[ $(verdict) == "not match" ]] || fail "verdict '$(verdict)'"
    grep -q 'Some of the Insert or copy Statements failed' "$WORK/run/console.txt" || fail "no failure line"
    # Every row handed over either arrived or was reported as given up.
    ((sent - (after - before) == given_up)) \
        || fail "$sent rows handed over, $((after - before)) arrived, $given_up reported as given up"
    grep -qi 'given up' "$WORK/run/kestrum.log" || fail "the rows given up are not in kestrum.log"
    expect_no_secret "$(password_of "$KESTRUM_PG_ODBC")"
    report "PostgreSQL stopped for 44 s (past the 5 attempts, 10 s apart, of the writes it met) during a \"paraccel\" run (INSERT, COPY)" \
        "exit 0 within the bound, $given_up of $sent rows reported as given up with their statement or table, the rest arrived, \"not match\", no password shown"
}

case_pg_clean_run() {
    use_shared_servers
    [[ -n ${KESTRUM_PG_ODBC:-} ]] || skip "no PostgreSQL test server"
    create_tables postgres
    trap 'set +e; drop_tables postgres; cleanup' EXIT
    local before; before=$(total_rows postgres)
    write_config paraccel "$KESTRUM_PG_ODBC" 0 "2,1,1,1" 60
    run_kestrum 240
    expect_no_sanitizer_report
    expect_matching_run postgres "$before"
    expect_distinct_keys postgres
    [[ $(count_rows postgres "${TABLES[0]}" "WHERE note = 'before'") == 0 ]] || fail "the UPDATE items did not run"
    expect_no_secret "$(password_of "$KESTRUM_PG_ODBC")"
    report "none: a \"paraccel\" run of INSERT, SELECT, UPDATE and COPY items" \
        "exit 0, \"match\", $MATCHED_ROWS rows, no sanitizer report, no password shown"
}

case $CASE in
    pg-backends-killed) case_pg_backends_killed ;;
    mariadb-backends-killed) case_mariadb_backends_killed ;;
    pg-restarted) case_pg_restarted ;;
    pg-down) case_pg_down ;;
    pg-clean-run) case_pg_clean_run ;;
    *) echo "unknown case $CASE" >&2; exit 2 ;;
esac
exit 0
