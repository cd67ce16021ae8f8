#!/usr/bin/env bash
# The SQL run against its peers, side by side on the test servers of
# scripts/servers.sh (started when they do not run):
#   PostgreSQL
#   - kestrum with INSERT items only: SQLTypes 1,0,0,0, 100 rows per item,
#     InsertBatchSize 1000, 4 writers, 8 readers, 8 connections, DBType
#     "paraccel" (multi-row INSERTs of 100 rows as SQL text);
#   - pgbench, 8 clients, INSERTs of the same 100 rows into a table of the
#     same shape: simple protocol (SQL text, as kestrum sends it) and
#     prepared;
#   - sysbench bulk_insert, 8 threads;
#   - kestrum with COPY items only (SQLTypes 0,0,0,1, CopyBatch 10000)
#     against one server-side COPY FROM of as many rows through psql.
#   MariaDB
#   - kestrum with INSERT items only as "mysql", against sysbench bulk_insert.
# Each runs SECONDS seconds (kestrum: TestDurationSeconds, then its readers
# drain the queue). kestrum's writers wait 10 s whenever the queue holds
# more than 10000 items, which these settings reach within a second or two;
# the "no full-queue wait" runs give each writer 2400 batches (9600 items
# in all, 960,000 rows) and no time limit, so the queue never fills and the
# figures show the execution alone (the run still ends at a 2 s poll). Prints rows per second, the client process's CPU seconds
# (user + system) per million rows, kestrum's peak resident memory, and the
# ratios to the peers; medians of ROUNDS interleaved rounds.
#   bench/sql_bench.sh [SECONDS] [ROUNDS]      (default 20 s, 1 round)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-20}
rounds=${2:-1}
build=${KESTRUM_BENCH_BUILD:-$root/build-bench}

die() { echo "sql_bench.sh: $*" >&2; exit 1; }
for tool in /usr/bin/time pgbench sysbench psql; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh; apt-get install time pgbench sysbench)"
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestrum >/dev/null
kestrum=$build/sqltest/kestrum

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

export PGPASSWORD=$KESTRUM_TEST_PASSWORD
pg() { psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KESTRUM_PG_PORT" -U kestrum -d kestrum "$@"; }
my() { $KESTRUM_MARIADB_ADMIN -e "$1"; }
pg_sysbench=(--db-driver=pgsql --pgsql-host=127.0.0.1 --pgsql-port="$KESTRUM_PG_PORT" --pgsql-user=kestrum
             --pgsql-password="$KESTRUM_TEST_PASSWORD" --pgsql-db=kestrum --threads=8)
my_sysbench=(--db-driver=mysql --mysql-host=127.0.0.1 --mysql-port="$KESTRUM_MARIADB_PORT" --mysql-user=kestrum
             --mysql-password="$KESTRUM_TEST_PASSWORD" --mysql-db=kestrum --threads=8)

cleanup() {
    pg -c "drop table if exists $pg_table, $pg_peer" >/dev/null 2>&1 || true
    my "drop table if exists $my_table" >/dev/null 2>&1 || true
    sysbench bulk_insert "${pg_sysbench[@]}" cleanup >/dev/null 2>&1 || true
    sysbench bulk_insert "${my_sysbench[@]}" cleanup >/dev/null 2>&1 || true
    rm -rf "$work" "$KESTRUM_COPY_DIR/$prefix.copy"
}
trap cleanup EXIT

readonly SHAPE_PG="(id bigint, qty integer, small smallint, price double precision, note varchar(40))"
readonly SHAPE_MY="(id bigint, qty integer, small smallint, price double, note varchar(40))"
pg -c "create table $pg_table $SHAPE_PG; create table $pg_peer $SHAPE_PG" >/dev/null
my "create table $my_table $SHAPE_MY"

# The peers' statement: the 100 rows of one kestrum INSERT item.
{
    printf 'INSERT INTO %s (id,qty,small,price,note) VALUES ' "$pg_peer"
    for ((row = 0; row < 100; ++row)); do
        ((row > 0)) && printf ','
        printf "(-14%02d0,-14%02d0,14,-14%02d0,'-14%02d0')" "$row" "$row" "$row" "$row"
    done
    printf ';\n'
} >"$work/insert100.sql"

# measure OUT COMMAND...: runs COMMAND with its output in OUT; sets
# elapsed (s), cpu (user + system, s) and rss (peak, KiB).
measure() {
    local out=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$out" 2>&1 || { cat "$out" >&2; die "failed: $*"; }
    read -r elapsed user sys rss <"$work/time"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
}

# kestrum DBTYPE SQLTYPES CONNECTION TABLE [IDS]: one run in its own folder,
# for SECONDS seconds, or (with IDS) for IDS batches per writer and no time
# limit; sets rows, rate, cpu and rss, and checks the verdict.
kestrum_run() {
    local dbtype=$1 types=$2 connection=$3 table=$4 ids=${5:-0} duration=$seconds dir paraccel=""
    ((ids > 0)) && duration=0
    dir=$(mktemp -d "$work/run.XXXXXX")
    if [[ $dbtype == paraccel ]]; then
        paraccel="\"ParaccelSetting\": {\"RemotePath\": \"$KESTRUM_COPY_DIR/\", \"CopyPath\": \"$KESTRUM_COPY_DIR/\", \"CopyBatch\": 10000},"
    fi
    cat >"$dir/config.json" <<CONFIG
{"TestConfig": {"ServerThreadsCount": 4, "ClientThreadsCount": 8, "ConnectionCount": 8,
                "GenerateIDsCount": $ids, "TestDurationSeconds": $duration},
 "ODBCConfig": {"ConnectionString": "${connection//\"/\\\"}", "TestDataFile": "", "DBType": "$dbtype", $paraccel
                "InsertBatchSize": 1000, "TestTableList": "$table"},
 "SQLSimulate": {"EachInsertSQLTableSize": 100, "SQLTypes": "$types"}}
CONFIG
    (cd "$dir" && measure "$dir/out" "$kestrum" config.json)
    read -r elapsed user sys rss <"$work/time"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
    grep -q 'mInsertRowCount = lTotalRowCount' "$dir/out" || { cat "$dir/out" >&2; die "kestrum: not all rows arrived"; }
    rows=$(sed -n 's/^Total rows insert\/copy to DataBase: //p' "$dir/out")
    local run_seconds
    run_seconds=$(sed -n 's/^Total client threads running time: \([0-9.]*\) s$/\1/p' "$dir/out")
    rate=$(awk -v r="$rows" -v s="$run_seconds" 'BEGIN { printf "%.0f", r / s }')
}

pgbench_run() {
    local mode=$1
    measure "$work/pgbench.out" pgbench -n -h 127.0.0.1 -p "$KESTRUM_PG_PORT" -U kestrum -c 8 -j 8 -T "$seconds" \
        -M "$mode" -f "$work/insert100.sql" kestrum
    local transactions
    transactions=$(sed -n 's/^number of transactions actually processed: \([0-9]*\).*/\1/p' "$work/pgbench.out")
    rows=$((transactions * 100))
    rate=$(awk -v r="$rows" -v s="$seconds" 'BEGIN { printf "%.0f", r / s }')
}

# sysbench_run OPTIONS...: bulk_insert, one event per row.
sysbench_run() {
    sysbench bulk_insert "$@" cleanup >/dev/null 2>&1 || true
    sysbench bulk_insert "$@" prepare >/dev/null
    measure "$work/sysbench.out" sysbench bulk_insert "$@" --time="$seconds" run
    rows=$(sed -n 's/^ *total number of events: *\([0-9]*\).*/\1/p' "$work/sysbench.out")
    rate=$(awk -v r="$rows" -v s="$seconds" 'BEGIN { printf "%.0f", r / s }')
    sysbench bulk_insert "$@" cleanup >/dev/null
}

# One server-side COPY FROM of N rows of the table's shape, through psql.
plain_copy_run() {
    local count=$1 file=$KESTRUM_COPY_DIR/$prefix.copy
    $KESTRUM_PG_ADMIN -c "copy (select -i, -i, (i % 100)::smallint, -i::float8, (-i)::text
                                  from generate_series(1, $count) i) to '$file' delimiter '|'" >/dev/null
    pg -c "truncate $pg_peer" >/dev/null
    measure "$work/copy.out" psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KESTRUM_PG_PORT" -U kestrum -d kestrum \
        -c "copy $pg_peer from '$file' delimiter '|'"
    rows=$count
    rate=$(awk -v r="$rows" -v s="$elapsed" 'BEGIN { printf "%.0f", r / s }')
    rm -f "$file"
}

declare -A rates cpus rsss
# record NAME: appends this run's figures.
record() {
    rates[$1]+="$rate "
    cpus[$1]+=$(awk -v c="$cpu" -v r="$rows" 'BEGIN { printf "%.3f ", (r > 0 ? c / r * 1e6 : 0) }')
    rsss[$1]+="${2:-0} "
}
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds ($seconds s per run)" >&2
    pg -c "truncate $pg_table" >/dev/null
    kestrum_run paraccel 1,0,0,0 "$KESTRUM_PG_ODBC" "$pg_table"
    record "PostgreSQL INSERT: kestrum" "$rss"
    pg -c "truncate $pg_peer" >/dev/null
    pgbench_run simple
    record "PostgreSQL INSERT: pgbench simple"
    pg -c "truncate $pg_peer" >/dev/null
    pgbench_run prepared
    record "PostgreSQL INSERT: pgbench prepared"
    sysbench_run "${pg_sysbench[@]}"
    record "PostgreSQL INSERT: sysbench bulk_insert"
    pg -c "truncate $pg_table" >/dev/null
    kestrum_run paraccel 1,0,0,0 "$KESTRUM_PG_ODBC" "$pg_table" 2400
    record "PostgreSQL INSERT: kestrum, no full-queue wait" "$rss"
    pg -c "truncate $pg_table" >/dev/null
    kestrum_run paraccel 0,0,0,1 "$KESTRUM_PG_ODBC" "$pg_table" 2400
    record "PostgreSQL COPY: kestrum, no full-queue wait" "$rss"
    pg -c "truncate $pg_table" >/dev/null
    kestrum_run paraccel 0,0,0,1 "$KESTRUM_PG_ODBC" "$pg_table"
    record "PostgreSQL COPY: kestrum" "$rss"
    plain_copy_run "$rows"
    record "PostgreSQL COPY: psql COPY FROM"
    my "truncate table $my_table"
    kestrum_run mysql 1,0,0,0 "$KESTRUM_MARIADB_ODBC" "$my_table"
    record "MariaDB INSERT: kestrum" "$rss"
    my "truncate table $my_table"
    kestrum_run mysql 1,0,0,0 "$KESTRUM_MARIADB_ODBC" "$my_table" 2400
    record "MariaDB INSERT: kestrum, no full-queue wait" "$rss"
    sysbench_run "${my_sysbench[@]}"
    record "MariaDB INSERT: sysbench bulk_insert"
done

row() { # NAME PEER
    local name=$1 peer=${2:-} r c m ratio="" cpu_ratio=""
    r=$(median "${rates[$name]}")
    c=$(median "${cpus[$name]}")
    m=$(median "${rsss[$name]}")
    if [[ -n $peer ]]; then
        ratio=$(awk -v a="$r" -v b="$(median "${rates[$peer]}")" 'BEGIN { printf "%.2f", a / b }')
        cpu_ratio=$(awk -v a="$c" -v b="$(median "${cpus[$peer]}")" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }')
    fi
    printf '%-48s %12s %14s %10s %10s %12s\n' "$name" "$r" "$c" \
        "$( ((m > 0)) && awk -v k="$m" 'BEGIN { printf "%.0f", k / 1024 }' || echo -)" "${ratio:--}" "${cpu_ratio:--}"
}
echo
printf '%-48s %12s %14s %10s %10s %12s\n' "workload" "rows/s" "CPU s/M rows" "peak MiB" "rows/s ÷" "CPU/row ÷"
row "PostgreSQL INSERT: kestrum"
row "PostgreSQL INSERT: kestrum, no full-queue wait"
row "PostgreSQL INSERT: pgbench simple"
row "PostgreSQL INSERT: pgbench prepared"
row "PostgreSQL INSERT: sysbench bulk_insert"
row "PostgreSQL COPY: kestrum"
row "PostgreSQL COPY: kestrum, no full-queue wait"
row "PostgreSQL COPY: psql COPY FROM"
row "MariaDB INSERT: kestrum"
row "MariaDB INSERT: kestrum, no full-queue wait"
row "MariaDB INSERT: sysbench bulk_insert"
echo
echo "ratios of kestrum to its peers (rows/s, CPU per row):"
row "PostgreSQL INSERT: kestrum" "PostgreSQL INSERT: pgbench simple"
row "PostgreSQL INSERT: kestrum" "PostgreSQL INSERT: pgbench prepared"
row "PostgreSQL INSERT: kestrum" "PostgreSQL INSERT: sysbench bulk_insert"
row "PostgreSQL INSERT: kestrum, no full-queue wait" "PostgreSQL INSERT: pgbench simple"
row "PostgreSQL INSERT: kestrum, no full-queue wait" "PostgreSQL INSERT: pgbench prepared"
row "PostgreSQL COPY: kestrum" "PostgreSQL COPY: psql COPY FROM"
row "PostgreSQL COPY: kestrum, no full-queue wait" "PostgreSQL COPY: psql COPY FROM"
row "MariaDB INSERT: kestrum" "MariaDB INSERT: sysbench bulk_insert"
row "MariaDB INSERT: kestrum, no full-queue wait" "MariaDB INSERT: sysbench bulk_insert"
