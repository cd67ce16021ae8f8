#!/usr/bin/env bash
# The main job: a short SQL run of kestrum against a local PostgreSQL.
#
#   scripts/run-demo.sh
#
# Installs what is missing, builds kestrum, starts a throwaway PostgreSQL in
# /tmp/kestrum-demo on 127.0.0.1:55442 (never the test servers of
# scripts/servers.sh), creates the two sample test tables, runs
# samples/paraccel-demo.json (INSERT, SELECT, UPDATE and COPY items, driven
# as "paraccel"), shows the totals, the verdict and the new line of
# KestrumResult.xls, and stops and removes the server again. The run's
# working folder, with its KestrumResult.xls and kestrum.log, is
# build/demo: each run adds one line to the result file there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

readonly DEMO_DIR=/tmp/kestrum-demo
readonly DEMO_PORT=55442
readonly RUN_DIR=$root/build/demo
readonly SAMPLE=$root/samples/paraccel-demo.json

say() { echo "run-demo.sh: $*"; }
die() { echo "run-demo.sh: $*" >&2; exit 1; }

# The throwaway server: the same scripts as the test servers, with their
# own folder, port and password, matching the sample configuration.
demo_servers() {
    KESTRUM_SERVERS_DIR=$DEMO_DIR KESTRUM_PG_PORT=$DEMO_PORT KESTRUM_TEST_PASSWORD=kestrum-demo-pw \
        "$root/scripts/servers.sh" "$@" pg
}

stop_demo_server() {
    demo_servers down >/dev/null 2>&1 || true
    rm -rf "$DEMO_DIR"
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

say "installing what is missing"
scripts/install-deps.sh build
scripts/install-deps.sh servers

say "building kestrum"
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target kestrum >/dev/null

# A server left by an interrupted demo goes first.
stop_demo_server
port_in_use "$DEMO_PORT" && die "port $DEMO_PORT is in use; the demo server needs it"
trap stop_demo_server EXIT

say "starting a throwaway PostgreSQL in $DEMO_DIR (port $DEMO_PORT)"
install -d -m 0755 "$DEMO_DIR"
demo_servers up >/dev/null
# shellcheck disable=SC1091
. "$DEMO_DIR/env.sh"

say "creating the sample test tables demo_orders and demo_items"
$KESTRUM_PG_ADMIN -v ON_ERROR_STOP=1 >/dev/null <<'SQL'
CREATE TABLE demo_orders (order_id bigint, customer integer, quantity smallint,
                          amount double precision, note varchar(40), created timestamp);
CREATE TABLE demo_items (item_id bigint, price numeric(12,2), weight real, name varchar(60));
ALTER TABLE demo_orders OWNER TO kestrum;
ALTER TABLE demo_items OWNER TO kestrum;
-- Rows of one's own (non-negative keys): the run leaves them alone.
INSERT INTO demo_orders VALUES (1, 7, 2, 19.90, 'first order', now());
INSERT INTO demo_items VALUES (1, 9.95, 0.5, 'first item');
SQL

say "running kestrum samples/paraccel-demo.json in build/demo"
install -d "$RUN_DIR"
lines_before=0
[[ -f $RUN_DIR/KestrumResult.xls ]] && lines_before=$(wc -l <"$RUN_DIR/KestrumResult.xls")
(cd "$RUN_DIR" && "$root/build/sqltest/kestrum" "$SAMPLE") | tee "$RUN_DIR/console.txt"

echo
say "totals and verdict"
grep -E '^(Total |Inserted and copied rows not written|Updated rows not written|mInsertRowCount)' "$RUN_DIR/console.txt" || true
lines_after=$(wc -l <"$RUN_DIR/KestrumResult.xls")
((lines_after == lines_before + 1)) || die "the run did not add one line to KestrumResult.xls"
say "the new line of build/demo/KestrumResult.xls"
echo "database	SQLTypes	writers	readers	tables	CopyBatch	copy ms	file ms	copy-file ms	insert ms	select ms	other ms	rows sent	rows added	verdict"
tail -n 1 "$RUN_DIR/KestrumResult.xls"
tail -n 1 "$RUN_DIR/KestrumResult.xls" | grep -q $'\tmatch$' || die "the rows added do not match the rows sent"

say "stopping the demo server"
