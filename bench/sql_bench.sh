#!/usr/bin/env bash
# The SQL run against the floor of an ODBC client and against its peers,
# side by side on the test servers of scripts/servers.sh (started when they
# do not run), 8 readers and 8 connections:
#   PostgreSQL
#   - kestrum with INSERT items only ("paraccel": multi-row INSERTs of 100
#     rows as SQL text), SQLTypes 1,0,0,0, 100 rows per item,
#     InsertBatchSize 1000, 4 writers;
#   - the bare ODBC loop (bench/odbc_insert_loop.c): 8 connections through
#     the same driver with kestrum's connection settings, each sending one
#     100-row INSERT text of kestrum's form with SQLExecDirectW; and the loop
#     sending kestrum's whole write text, the INSERT with the tail that
#     commits and opens the next transaction whose id it reads (without it
#     a lost answer could not be settled);
#   - pgbench, simple protocol (SQL text), and sysbench bulk_insert;
#   - kestrum with COPY items only (SQLTypes 0,0,0,1, CopyBatch 10000),
#     against psql's server-side COPY FROM a file of 100,000 rows as
#     kestrum's COPY items carry them, in one stream and in as many
#     streams as kestrum has readers, and in as many streams from files of
#     CopyBatch rows (one COPY, and one commit, per kestrum batch);
#   MariaDB
#   - kestrum with INSERT items only as "mysql" (each INSERT an XA
#     transaction), the bare ODBC loop sending the same INSERT text (plain
#     autocommit), the loop sending the same three texts as kestrum (XA
#     START; the INSERT, XA END and XA PREPARE in one text; XA COMMIT),
#     with transaction names of kestrum's shape, and sysbench bulk_insert.
# Every tool runs for LEAD + SECONDS + TAIL seconds and is measured over
# the same window of SECONDS seconds that starts LEAD seconds after its
# start, so that neither start-up (connections, catalog) nor the end (the
# readers draining the queue, the final flush, the row counts) counts.
# Rows: on PostgreSQL the rows of the tool's tables counted at both ends of
# the window, each count timed by its own snapshot (the server's statistics
# would not do: a backend reports them only when it is idle outside a
# transaction, and a "paraccel" session of kestrum waits inside one between
# its writes); on MariaDB Handler_write, the rows handed to the storage
# engine, which the server sums over its live sessions whatever their
# transactions do. Client CPU is the user + system time of the client
# process over the window (/proc). kestrum's peak resident memory is
# that of the whole run. Prints rows per second, client CPU per row and the
# ratios that matter, as medians of ROUNDS interleaved rounds, with the
# machine's load average before and after.
#   bench/sql_bench.sh [SECONDS] [ROUNDS]      (default 20 s, 3 rounds)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-20}
rounds=${2:-3}
readonly LEAD=3 TAIL=2 READERS=8
total=$((LEAD + seconds + TAIL))
build=${KESTRUM_BENCH_BUILD:-$root/build-bench}

die() { echo "sql_bench.sh: $*" >&2; exit 1; }
for tool in /usr/bin/time pgbench sysbench psql; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh bench)"
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 8 --target kestrum odbc_insert_loop >/dev/null
kestrum=$build/sqltest/kestrum
loop=$build/bench/odbc_insert_loop

servers_dir=${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}
[[ -f $servers_dir/env.sh ]] || "$root/scripts/servers.sh" up >/dev/null
# shellcheck disable=SC1091
. "$servers_dir/env.sh"
[[ -n ${KESTRUM_PG_ODBC:-} && -n ${KESTRUM_MARIADB_ODBC:-} ]] || die "both test servers must run (scripts/servers.sh up)"

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-sql-bench.XXXXXX")
chmod 0755 "$work"
prefix=kbench$$
pg_table=${prefix}_kestrum
pg_peer=${prefix}_peer
my_table=${prefix}_kestrum
my_peer=${prefix}_peer
copy_file=$KESTRUM_COPY_DIR/$prefix.copy
batch_file=$KESTRUM_COPY_DIR/$prefix.batch.copy
readonly COPY_BATCH=10000
# The MariaDB driver runs a text of several statements only with this flag,
# which kestrum sets on its own connections.
my_loop_connection="$KESTRUM_MARIADB_ODBC;OPTION=67108864"
# What kestrum adds to a "paraccel" connection string, without which the
# driver would wrap each statement of an open transaction in a savepoint.
pg_loop_connection="$KESTRUM_PG_ODBC;Protocol=7.4-1"

export PGPASSWORD=$KESTRUM_TEST_PASSWORD
pg() { psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KESTRUM_PG_PORT" -U kestrum -d kestrum "$@"; }
my() { $KESTRUM_MARIADB_ADMIN -e "$1"; }
pg_sysbench=(--db-driver=pgsql --pgsql-host=127.0.0.1 --pgsql-port="$KESTRUM_PG_PORT" --pgsql-user=kestrum
             --pgsql-password="$KESTRUM_TEST_PASSWORD" --pgsql-db=kestrum --threads=8)
my_sysbench=(--db-driver=mysql --mysql-host=127.0.0.1 --mysql-port="$KESTRUM_MARIADB_PORT" --mysql-user=kestrum
             --mysql-password="$KESTRUM_TEST_PASSWORD" --mysql-db=kestrum --threads=8)

started=()  # the processes this script started and has not waited for
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pg -c "drop table if exists $pg_table, $pg_peer" >/dev/null 2>&1 || true
    my "drop table if exists $my_table, $my_peer" >/dev/null 2>&1 || true
    sysbench bulk_insert "${pg_sysbench[@]}" cleanup >/dev/null 2>&1 || true
    sysbench bulk_insert "${my_sysbench[@]}" cleanup >/dev/null 2>&1 || true
    rm -rf "$work" "$copy_file" "$batch_file"
}
trap cleanup EXIT

readonly SHAPE_PG="(id bigint, qty integer, small smallint, price double precision, note varchar(40))"
readonly SHAPE_MY="(id bigint, qty integer, small smallint, price double, note varchar(40))"
pg -c "create table $pg_table $SHAPE_PG; create table $pg_peer $SHAPE_PG" >/dev/null
my "create table $my_table $SHAPE_MY; create table $my_peer $SHAPE_MY"

# insert_text HEAD QUOTE TABLE: the 100 rows of one kestrum INSERT item in
# the form kestrum sends them (quoted names, "Values", no blanks), with the
# values kestrum generates for one test table at a step in the middle of the
# window at the speeds measured here (writer 0, step 12999: key 130000;
# the id and the note are -key, the row's two digits and the table's suffix
# 0, qty and price the same of key % 214748, small key % 32767). The
# driver reads the text character by character: the digits count.
readonly KEY=130000
insert_text() {
    local head=$1 q=$2 table=$3 row
    printf '%sINTO %s%s%s (%sid%s,%sqty%s,%ssmall%s,%sprice%s,%snote%s) Values' "$head" "$q" "$table" "$q" \
        "$q" "$q" "$q" "$q" "$q" "$q" "$q" "$q" "$q" "$q"
    for ((row = 0; row < 100; ++row)); do
        ((row > 0)) && printf ','
        printf "(-%d%02d0,-%d%02d0,%d,-%d%02d0,'-%d%02d0')" "$KEY" "$row" $((KEY % 214748)) "$row" $((KEY % 32767)) \
            $((KEY % 214748)) "$row" "$KEY" "$row"
    done
    printf '\n'
}
insert_text 'INSERT ' '"' "$pg_peer" >"$work/pg_insert100.sql"
printf '%s; COMMIT; BEGIN ISOLATION LEVEL READ COMMITTED; SELECT txid_current()\n' \
    "$(cat "$work/pg_insert100.sql")" >"$work/pg_insert100_tail.sql"
insert_text 'INSERT IGNORE ' '`' "$my_peer" >"$work/my_insert100.sql"
{
    echo 'XA START %XID%'
    printf '%s; XA END %%XID%%; XA PREPARE %%XID%%\n' "$(cat "$work/my_insert100.sql")"
    echo 'XA COMMIT %XID%'
} >"$work/my_xa_insert100.sql"

# The copy files of the psql streams: 100,000 rows, and CopyBatch rows,
# as kestrum's COPY items carry them: items of 100 rows with the values of
# insert_text, keys from KEY on (the server's COPY reads every digit too).
for file_rows in "$copy_file 100000" "$batch_file $COPY_BATCH"; do
    read -r file count <<<"$file_rows"
    $KESTRUM_PG_ADMIN -c "copy (select -(k * 1000 + r * 10), -((k % 214748) * 1000 + r * 10), (k % 32767)::smallint,
                                       -((k % 214748) * 1000 + r * 10)::float8, (-(k * 1000 + r * 10))::text
                                  from generate_series($KEY::bigint, $KEY + $count / 100 - 1) k,
                                       generate_series(0, 99) r
                                 order by k, r) to '$file' delimiter '|'" >/dev/null
done

# The counters of the windows: each prints the moment it stands for
# (seconds since the epoch) and the rows so far.
# pg_rows TABLE...: the rows committed in the tables, and the moment the
# count's snapshot was taken (the statement's start, just before it).
pg_rows() {
    local table sum=""
    for table in "$@"; do sum+="${sum:+ + }(select count(*) from $table)"; done
    $KESTRUM_PG_ADMIN -At -F ' ' -c "select extract(epoch from statement_timestamp()), $sum"
}
# my_rows: the rows the server has handed to its storage engine so far.
my_rows() {
    local moment
    moment=$(now)
    echo "$moment $($KESTRUM_MARIADB_ADMIN -N -B -e "show global status like 'Handler_write'" | awk '{ print $2 }')"
}
# rows_of SERVER TABLE...: the counter of the server, for the tool's
# tables (MariaDB's counts them all).
rows_of() {
    local server=$1
    shift
    if [[ $server == pg ]]; then pg_rows "$@"; else my_rows; fi
}
# CPU seconds (user + system) of a process and its threads so far.
cpu_of() {
    [[ -n $1 && -r /proc/$1/stat ]] || { echo 0; return; }
    awk -v tck="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / tck }' "/proc/$1/stat"
}
now() { date +%s.%N; }

# window PID COUNTER...: waits LEAD seconds from the start, then measures
# SECONDS seconds with the counter command (pg_rows or my_rows and its
# arguments); sets rows, rate and cpu (client CPU seconds in the window;
# the process PID, 0 for none).
window() {
    local pid=$1 start t0 t1 r0 r1 c0 c1
    shift
    sleep "$LEAD"
    start=$(now)
    c0=$(cpu_of "$pid"); read -r t0 r0 < <("$@")
    sleep "$(awk -v s="$start" -v n="$(now)" -v w="$seconds" 'BEGIN { d = s + w - n; printf "%.3f", (d > 0 ? d : 0) }')"
    c1=$(cpu_of "$pid"); read -r t1 r1 < <("$@")
    rows=$((r1 - r0))
    rate=$(awk -v r="$rows" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", r / (b - a) }')
    cpu=$(awk -v a="$c0" -v b="$c1" 'BEGIN { printf "%.2f", b - a }')
}

# finish PID...: waits for the processes this script started.
finish() {
    local pid status=0
    for pid in "$@"; do wait "$pid" || status=$?; done
    started=()
    return "$status"
}

# The child of /usr/bin/time: the measured program.
child_of() {
    local parent=$1 child="" attempt
    for ((attempt = 0; attempt < 100; ++attempt)); do
        child=$(pgrep -P "$parent" | head -1 || true)
        [[ -n $child ]] && break
        sleep 0.05
    done
    echo "$child"
}

# kestrum SERVER DBTYPE SQLTYPES CONNECTION TABLE: one time-bounded run in
# its own folder; sets rows, rate, cpu and rss (KiB), and checks the verdict.
kestrum_run() {
    local server=$1 dbtype=$2 types=$3 connection=$4 table=$5 dir paraccel="" timer pid
    dir=$(mktemp -d "$work/run.XXXXXX")
    if [[ $dbtype == paraccel ]]; then
        paraccel="\"ParaccelSetting\": {\"RemotePath\": \"$KESTRUM_COPY_DIR/\", \"CopyPath\": \"$KESTRUM_COPY_DIR/\", \"CopyBatch\": 10000},"
    fi
    cat >"$dir/config.json" <<CONFIG
{"TestConfig": {"ServerThreadsCount": 4, "ClientThreadsCount": $READERS, "ConnectionCount": $READERS,
                "GenerateIDsCount": 0, "TestDurationSeconds": $total},
 "ODBCConfig": {"ConnectionString": "${connection//\"/\\\"}", "TestDataFile": "", "DBType": "$dbtype", $paraccel
                "InsertBatchSize": 1000, "TestTableList": "$table"},
 "SQLSimulate": {"EachInsertSQLTableSize": 100, "SQLTypes": "$types"}}
CONFIG
    (cd "$dir" && exec /usr/bin/time -f '%M' -o "$dir/time" "$kestrum" config.json >"$dir/out" 2>&1) &
    timer=$!
    started=("$timer")
    pid=$(child_of "$timer")
    window "$pid" rows_of "$server" "$table"
    finish "$timer" || { cat "$dir/out" >&2; die "kestrum failed"; }
    rss=$(tail -1 "$dir/time")
    grep -q 'mInsertRowCount = lTotalRowCount' "$dir/out" || { cat "$dir/out" >&2; die "kestrum: not all rows arrived"; }
}

# loop SERVER CONNECTION SQLFILE: the bare ODBC loop, 8 connections,
# writing into the peer table.
loop_run() {
    "$loop" "$2" "$READERS" "$total" "$3" >"$work/loop.out" &
    started=("$!")
    window "$!" rows_of "$1" "$pg_peer"
    finish "${started[@]}" || { cat "$work/loop.out" >&2; die "the ODBC loop failed"; }
}

pgbench_run() {
    pgbench -n -h 127.0.0.1 -p "$KESTRUM_PG_PORT" -U kestrum -c 8 -j 8 -T "$total" -M simple \
        -f "$work/pg_insert100.sql" kestrum >"$work/pgbench.out" 2>&1 &
    started=("$!")
    window "$!" pg_rows "$pg_peer"
    finish "${started[@]}" || { cat "$work/pgbench.out" >&2; die "pgbench failed"; }
}

# sysbench_run SERVER OPTIONS...: bulk_insert, 8 threads, each into a
# table of its own.
sysbench_run() {
    local server=$1
    shift
    sysbench bulk_insert "$@" cleanup >/dev/null 2>&1 || true
    sysbench bulk_insert "$@" prepare >/dev/null
    sysbench bulk_insert "$@" --time="$total" run >"$work/sysbench.out" 2>&1 &
    started=("$!")
    window "$!" rows_of "$server" sbtest{1..8}
    finish "${started[@]}" || { cat "$work/sysbench.out" >&2; die "sysbench failed"; }
    sysbench bulk_insert "$@" cleanup >/dev/null
}

# copy_run STREAMS FILE: psql sessions, each running COPY FROM the file
# over and over until the run's time is up.
copy_run() {
    local streams=$1 stream statement="copy $pg_peer from '$2' delimiter '|';"
    started=()
    for ((stream = 0; stream < streams; ++stream)); do
        # psql itself is the last process of the pipeline, so that it is
        # the one stopped at the end.
        yes "$statement" | psql -X -q -h 127.0.0.1 -p "$KESTRUM_PG_PORT" -U kestrum -d kestrum >/dev/null 2>&1 &
        started+=("$!")
    done
    window 0 pg_rows "$pg_peer"
    cpu=0
    sleep "$TAIL"
    kill "${started[@]}" 2>/dev/null || true
    finish "${started[@]}" || true
}

declare -A rates cpus rsss
# record NAME: appends this run's figures (CPU in microseconds per row).
record() {
    rates[$1]+="$rate "
    cpus[$1]+=$(awk -v c="$cpu" -v r="$rows" 'BEGIN { printf "%.3f ", (r > 0 ? c / r * 1e6 : 0) }')
    rsss[$1]+="${2:-0} "
}
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
maximum() { tr ' ' '\n' <<<"$1" | grep . | sort -g | tail -1; }

readonly K_PG_INSERT='PostgreSQL INSERT: kestrum "paraccel"'
readonly L_PG_INSERT='PostgreSQL INSERT: bare ODBC loop'
readonly T_PG_INSERT='PostgreSQL INSERT: bare ODBC loop, same commit tail'
readonly B_PG_INSERT='PostgreSQL INSERT: pgbench simple'
readonly S_PG_INSERT='PostgreSQL INSERT: sysbench bulk_insert'
readonly K_PG_COPY='PostgreSQL COPY: kestrum'
readonly P1_PG_COPY='PostgreSQL COPY: psql COPY FROM, 1 stream'
readonly PN_PG_COPY="PostgreSQL COPY: psql COPY FROM, $READERS streams"
readonly PB_PG_COPY="PostgreSQL COPY: psql, $READERS streams, $COPY_BATCH-row files"
readonly K_MY_INSERT='MariaDB INSERT: kestrum "mysql"'
readonly L_MY_INSERT='MariaDB INSERT: bare ODBC loop'
readonly X_MY_INSERT='MariaDB INSERT: bare ODBC loop, same XA'
readonly S_MY_INSERT='MariaDB INSERT: sysbench bulk_insert'
# Every workload, in the order of the rounds and of the tables.
readonly WORKLOADS=("$K_PG_INSERT" "$L_PG_INSERT" "$T_PG_INSERT" "$B_PG_INSERT" "$S_PG_INSERT" "$K_PG_COPY" "$P1_PG_COPY"
                    "$PN_PG_COPY" "$PB_PG_COPY" "$K_MY_INSERT" "$L_MY_INSERT" "$X_MY_INSERT" "$S_MY_INSERT")

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds ($seconds s windows, load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    pg -c "truncate $pg_table" >/dev/null
    kestrum_run pg paraccel 1,0,0,0 "$KESTRUM_PG_ODBC" "$pg_table"
    record "$K_PG_INSERT" "$rss"
    pg -c "truncate $pg_peer" >/dev/null
    loop_run pg "$pg_loop_connection" "$work/pg_insert100.sql"
    record "$L_PG_INSERT"
    pg -c "truncate $pg_peer" >/dev/null
    loop_run pg "$pg_loop_connection" "$work/pg_insert100_tail.sql"
    record "$T_PG_INSERT"
    pg -c "truncate $pg_peer" >/dev/null
    pgbench_run
    record "$B_PG_INSERT"
    sysbench_run pg "${pg_sysbench[@]}"
    record "$S_PG_INSERT"
    pg -c "truncate $pg_table" >/dev/null
    kestrum_run pg paraccel 0,0,0,1 "$KESTRUM_PG_ODBC" "$pg_table"
    record "$K_PG_COPY" "$rss"
    pg -c "truncate $pg_peer" >/dev/null
    copy_run 1 "$copy_file"
    record "$P1_PG_COPY"
    pg -c "truncate $pg_peer" >/dev/null
    copy_run "$READERS" "$copy_file"
    record "$PN_PG_COPY"
    pg -c "truncate $pg_peer" >/dev/null
    copy_run "$READERS" "$batch_file"
    record "$PB_PG_COPY"
    pg -c "truncate $pg_table, $pg_peer" >/dev/null
    my "truncate table $my_table"
    kestrum_run my mysql 1,0,0,0 "$KESTRUM_MARIADB_ODBC" "$my_table"
    record "$K_MY_INSERT" "$rss"
    my "truncate table $my_peer"
    loop_run my "$my_loop_connection" "$work/my_insert100.sql"
    record "$L_MY_INSERT"
    my "truncate table $my_peer"
    loop_run my "$my_loop_connection" "$work/my_xa_insert100.sql"
    record "$X_MY_INSERT"
    sysbench_run my "${my_sysbench[@]}"
    record "$S_MY_INSERT"
    my "truncate table $my_table; truncate table $my_peer"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

row() { # NAME
    local r c m
    r=$(median "${rates[$1]}")
    c=$(median "${cpus[$1]}")
    m=$(maximum "${rsss[$1]}")
    printf '| %-51s | %10s | %12s | %9s |\n' "$1" "$r" "$(awk -v c="$c" 'BEGIN { printf (c > 0 ? "%.2f" : "-"), c }')" \
        "$( ((m > 0)) && awk -v k="$m" 'BEGIN { printf "%.0f", k / 1024 }' || echo -)"
}
# ratio NAME PEER KIND TARGET: KIND is rate or cpu; TARGET e.g. ">= 1.0",
# or "-" for none.
ratio() {
    local a b value
    if [[ $3 == rate ]]; then
        a=$(median "${rates[$1]}"); b=$(median "${rates[$2]}")
    else
        a=$(median "${cpus[$1]}"); b=$(median "${cpus[$2]}")
    fi
    value=$(awk -v a="$a" -v b="$b" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), (b > 0 ? a / b : 0) }')
    local verdict
    verdict=$(awk -v v="$value" -v t="$4" 'BEGIN { split(t, p, " "); if (v == "-" || t == "-") print "-";
        else if ((p[1] == ">=" && v + 0 >= p[2]) || (p[1] == "<=" && v + 0 <= p[2])) print "met"; else print "not met" }')
    printf '| %-51s | %-51s | %-8s | %5s | %-7s | %-7s |\n' "$1" "$2" "$([[ $3 == rate ]] && echo rows/s || echo CPU/row)" \
        "$value" "$4" "$verdict"
}

echo
echo "Medians of $rounds interleaved rounds, $seconds s windows; $READERS readers and $READERS connections;"
echo "load average (1, 5, 15 min) before: $load_before, after: $load_after; $(nproc) processors."
echo
printf '| %-51s | %10s | %12s | %9s |\n' "workload" "rows/s" "CPU µs/row" "peak MiB"
printf '|%s|%s|%s|%s|\n' "-----------------------------------------------------" "------------" "--------------" "-----------"
for name in "${WORKLOADS[@]}"; do
    row "$name"
done
echo
printf '| %-51s | %-51s | %-8s | %5s | %-7s | %-7s |\n' "workload" "against" "measure" "ratio" "target" "verdict"
printf '|%s|%s|%s|%s|%s|%s|\n' "-----------------------------------------------------" "-----------------------------------------------------" \
    "----------" "-------" "---------" "---------"
ratio "$K_PG_INSERT" "$L_PG_INSERT" rate ">= 1.0"
ratio "$K_PG_INSERT" "$L_PG_INSERT" cpu "<= 1.3"
ratio "$K_PG_COPY" "$PN_PG_COPY" rate ">= 0.8"
ratio "$K_MY_INSERT" "$L_MY_INSERT" rate ">= 0.9"
ratio "$K_MY_INSERT" "$L_MY_INSERT" cpu "<= 2"
echo
echo "against the same work done bare, where the gaps above come from (the targets repeated for reference):"
ratio "$K_PG_INSERT" "$T_PG_INSERT" rate ">= 1.0"
ratio "$K_PG_INSERT" "$T_PG_INSERT" cpu "<= 1.3"
ratio "$T_PG_INSERT" "$L_PG_INSERT" rate "-"
ratio "$T_PG_INSERT" "$L_PG_INSERT" cpu "-"
ratio "$K_PG_COPY" "$PB_PG_COPY" rate ">= 0.8"
ratio "$K_MY_INSERT" "$X_MY_INSERT" rate ">= 0.9"
ratio "$K_MY_INSERT" "$X_MY_INSERT" cpu "<= 2"
echo
echo "every round (rows/s; CPU µs/row), in the order run:"
for name in "${WORKLOADS[@]}"; do
    printf '  %-52s %s; %s\n' "$name" "${rates[$name]% }" "${cpus[$name]% }"
done
echo
echo "kestrum's peak resident memory (largest of its runs): $(maximum "${rsss[$K_PG_INSERT]} ${rsss[$K_PG_COPY]} ${rsss[$K_MY_INSERT]}" | awk '{ printf "%.0f MiB", $1 / 1024 }')"
