#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for
# a bounded time from its seed corpus (fuzz/corpus/<target>/). Fails on the
# first crash, sanitizer report, time-out or memory overrun; the input that
# caused it is left in build-fuzz/artifacts/.
#   scripts/fuzz.sh [seconds per target]    (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "usage: $0 [seconds per target]" >&2; exit 2; }
build=$root/build-fuzz
targets=(config_fuzzer datadocument_fuzzer)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DKESTRUM_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  # New inputs go to a scratch folder; the corpus in the repository stays as it is.
  work=$build/corpus/$target
  mkdir -p "$work"
  echo "fuzz.sh: $target for $seconds s" >&2
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -dict="$root/fuzz/json.dict" -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
      "$work" "$root/fuzz/corpus/$target" >"$build/$target.log" 2>&1; then
    tail -n 60 "$build/$target.log" >&2
    echo "fuzz.sh: $target failed; see $build/$target.log and $build/artifacts/" >&2
    exit 1
  fi
  grep -E '^(Done|stat::(number_of_executed_units|peak_rss_mb))' "$build/$target.log" | sed "s/^/fuzz.sh: $target: /" >&2
done
echo "fuzz.sh: no target failed" >&2
