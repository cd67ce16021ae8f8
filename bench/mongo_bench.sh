#!/usr/bin/env bash
# The cost of the program around the MongoDB C driver: runs the program as
# an insert-only worker (InsertBatchSize 100) and as a read-only worker
# against the MongoDB test server, and a plain loop of the same libmongoc
# calls on the same documents for the same time (bench/mongo_plain_loop.c).
# Prints operations per second and the client process's CPU seconds (user +
# system) per 10,000 operations, side by side, with the ratio program/plain;
# the median of ROUNDS interleaved rounds.
#   bench/mongo_bench.sh [SECONDS] [ROUNDS]     (default 10 s, 3 rounds)
# The test server (Node.js, one thread) bounds the throughput of both; the
# CPU per operation of the client is what the comparison is about.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-10}
rounds=${2:-3}
build=${KESTRUM_BENCH_BUILD:-$root/build-bench}
[[ -x /usr/bin/time ]] || { echo "mongo_bench.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestrum mongo_plain_loop >/dev/null
kestrum=$build/sqltest/kestrum
plain=$build/bench/mongo_plain_loop

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-mongo-bench.XXXXXX")
cleanup() {
  KESTRUM_MONGO_DIR=$work/server "$root/tests/mongo-server/run.sh" stop || true
  rm -rf "$work"
}
trap cleanup EXIT
port=$(KESTRUM_MONGO_DIR=$work/server "$root/tests/mongo-server/run.sh" start)
address=127.0.0.1:$port

cat >"$work/testdata.json" <<'DATA'
{"title": "kestrum bench data", "version": 3,
 "data": [
  {"name": "alpha", "category": "first", "id": "A-1", "created_time": "2026-01-02 03:04:05"},
  {"name": "beta", "category": "second", "id": "B-2", "created_time": "2026-06-07 08:09:10"}
 ]}
DATA

# cpu_seconds COMMAND...: runs it, its output to $work/out, prints user+sys.
cpu_seconds() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
  awk '{ printf "%.3f", $1 + $2 }' "$work/time"
}

# program KIND SQLTYPES NAMESPACE: one run of the program in its own folder;
# prints "operations cpu_seconds" (operations: the last status sample).
program() {
  local kind=$1 types=$2 ns=$3 dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  cat >"$dir/config.json" <<CONFIG
{"TestConfig": {"FrequencyControlPeriod": $seconds, "DeltaTimeForStatus": 1, "Interval": 0},
 "ODBCConfig": {"ConnectionString": "$address", "TestDataFile": "$work/testdata.json", "DBType": "mongodb",
                "InsertBatchSize": 100, "TestTableList": "$ns"},
 "SQLSimulate": {"SQLTypes": "$types"}}
CONFIG
  local cpu
  cpu=$(cd "$dir" && cpu_seconds "$kestrum" config.json)
  if grep -q Unrecoverable "$work/out"; then cat "$work/out" >&2; exit 1; fi
  echo "$(tail -n 1 "$dir/${kind}_i0_b100_tp_${types//,/}" | cut -f 2) $cpu"
}

# plain MODE NAMESPACE: prints "operations cpu_seconds".
plain() {
  local cpu
  cpu=$(cpu_seconds "$plain" "$1" "$address" "$2" "$seconds" 100 "$work/testdata.json")
  echo "$(awk '$1 == "operations" { print $2 }' "$work/out") $cpu"
}

declare -A results
for ((round = 1; round <= rounds; round++)); do
  echo "round $round of $rounds ($seconds s per run)..." >&2
  # Fresh collections each round: the insert ids start at 0 every run.
  results[insert_program]+="$(program insert 0,1,0,0 "bench.program_$round")"$'\n'
  results[insert_plain]+="$(plain insert "bench.plain_$round")"$'\n'
  # Both readers read the documents the program inserted this round.
  results[read_program]+="$(program select 1,0,0,0 "bench.program_$round")"$'\n'
  results[read_plain]+="$(plain read "bench.program_$round")"$'\n'
done

# median OPS|CPU|CPU_PER_10K of one key's lines
median() {
  printf '%s' "${results[$1]}" | awk -v what="$2" -v s="$seconds" 'NF == 2 {
      v = what == "ops" ? $1 / s : $2 / $1 * 10000; a[n++] = v }
    END { asort(a); printf "%.6g", n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }'
}

printf '\n%-22s %14s %14s %22s %22s %14s\n' workload "program ops/s" "plain ops/s" "program CPU s/10k ops" "plain CPU s/10k ops" "CPU ratio"
for workload in insert read; do
  p_ops=$(median "${workload}_program" ops)
  q_ops=$(median "${workload}_plain" ops)
  p_cpu=$(median "${workload}_program" cpu)
  q_cpu=$(median "${workload}_plain" cpu)
  label="$workload"; [[ $workload == insert ]] && label="insert (batch 100)"
  printf '%-22s %14.0f %14.0f %22.4f %22.4f %14.2f\n' "$label" "$p_ops" "$q_ops" "$p_cpu" "$q_cpu" \
    "$(awk -v p="$p_cpu" -v q="$q_cpu" 'BEGIN { printf "%.4f", (q > 0 ? p / q : 0) }')"
done
echo "(medians of $rounds rounds; an operation is one inserted document or one query; target CPU ratio <= 1.2)"
