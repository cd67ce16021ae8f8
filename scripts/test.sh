#!/usr/bin/env bash
# The project's whole test run, as CI does it on a fresh machine:
# installs what is missing, checks the formatting, builds warning-clean,
# starts the test servers, runs every test, then runs the unit and MongoDB
# tests again under AddressSanitizer + UndefinedBehaviorSanitizer and the
# unit tests under ThreadSanitizer, fuzzes for 45 s per target, and stops the servers.
#   scripts/test.sh            everything
#   scripts/test.sh --no-sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
sanitizers=1
[ "${1:-}" = "--no-sanitizers" ] && sanitizers=0

scripts/install-deps.sh

# Every C and C++ source follows .clang-format; a difference fails the run.
git ls-files -z '*.c' '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror

# Test processes that end without the MongoDB driver's cleanup (death tests,
# killed runs) would leave its shared-memory counters behind in /dev/shm, and
# a later process with the same id would warn on stderr. The counters are
# not needed here.
export MONGOC_DISABLE_SHM=1

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DKESTRUM_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build
servers_up=0
cleanup() { [ "$servers_up" = 1 ] && scripts/servers.sh down >/dev/null 2>&1 || true; }
trap cleanup EXIT
if [ -x scripts/servers.sh ]; then
  scripts/servers.sh up
  servers_up=1
  # shellcheck disable=SC1091
  . "${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/env.sh"
fi

ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
# The fault tests' one-line reports: what each injected and what it verified.
echo "Fault test reports:"
grep -h '^injected: ' build/Testing/Temporary/LastTest.log | sort -u || true

if [ "$sanitizers" = 1 ]; then
  build build-asan -DKESTRUM_SANITIZE=address
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs" -L 'unit|asan|mongo'
  build build-tsan -DKESTRUM_SANITIZE=thread
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" -L 'unit|tsan'
  scripts/fuzz.sh 45
fi
