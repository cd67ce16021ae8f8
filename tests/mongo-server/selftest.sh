#!/usr/bin/env bash
# Builds selftest.c against the MongoDB C driver and runs it against four
# instances of the test server (old-server mode, --modern, --close-after 3,
# --close-all-after 2, --freeze-after 2). Runs from any folder, without
# arguments.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-mongo-selftest.XXXXXX")
instances=(old current close-after close-all-after freeze-after)

cleanup() {
  for name in "${instances[@]}"; do
    KESTRUM_MONGO_DIR=$work/$name "$here/run.sh" stop || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

pkg-config --exists libmongoc-1.0 || { echo "libmongoc-dev is missing (apt-get install libmongoc-dev)" >&2; exit 1; }
# shellcheck disable=SC2046 # pkg-config prints several words on purpose
cc -std=c11 -D_DEFAULT_SOURCE -Wall -Wextra -o "$work/selftest" "$here/selftest.c" \
  $(pkg-config --cflags --libs libmongoc-1.0)

start() {
  local name=$1
  shift
  KESTRUM_MONGO_DIR=$work/$name "$here/run.sh" start "$@"
}
old=$(start old --eval-timeout 300)
current=$(start current --modern)
close_after=$(start close-after --close-after 3)
close_all_after=$(start close-all-after --close-all-after 2)
freeze_after=$(start freeze-after --freeze-after 2)

status=0
"$work/selftest" "$old" "$current" "$close_after" "$close_all_after" "$freeze_after" || status=$?
if ((status != 0)); then
  for name in "${instances[@]}"; do
    echo "--- server log of $name" >&2
    cat "$work/$name/server.log" >&2 || true
  done
fi
exit "$status"
