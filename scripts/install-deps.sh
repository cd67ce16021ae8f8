#!/usr/bin/env bash
# Installs the Debian packages needed to build kestrum and to run its tests.
#
#   scripts/install-deps.sh [build|servers|node|bench|all]   (default: all)
#
# build   - compilers, CMake, the libraries, the test framework, clang for the
#           fuzzers and clang-format
# servers - PostgreSQL 15, MariaDB 10.11, unixODBC and both ODBC drivers
# node    - Node.js and npm (the MongoDB wire-protocol test servers, which
#           scripts/servers.sh starts with the SQL ones)
# bench   - the peers and tools of bench/sql_bench.sh (pgbench comes with
#           PostgreSQL, sysbench, GNU time); not part of all
#
# Installs only what is missing; runs `apt-get update` once, and only then.
# Waits when another apt-get is running. Needs root when something is missing.
set -euo pipefail

readonly BUILD_PACKAGES=(
    cmake g++ make pkg-config
    libjsoncpp-dev
    unixodbc-dev
    libmongoc-dev libbson-dev
    libgtest-dev libgmock-dev googletest
    clang libclang-rt-14-dev clang-format
)
readonly SERVER_PACKAGES=(
    unixodbc odbc-postgresql odbc-mariadb
    postgresql-15 postgresql-client-15
    mariadb-server mariadb-client
)
readonly NODE_PACKAGES=(nodejs npm)
readonly BENCH_PACKAGES=(postgresql-15 postgresql-client-15 sysbench time)

die() { echo "install-deps.sh: $*" >&2; exit 1; }

group=${1:-all}
case "$group" in
    build)   wanted=("${BUILD_PACKAGES[@]}") ;;
    servers) wanted=("${SERVER_PACKAGES[@]}") ;;
    node)    wanted=("${NODE_PACKAGES[@]}") ;;
    bench)   wanted=("${BENCH_PACKAGES[@]}") ;;
    all)     wanted=("${BUILD_PACKAGES[@]}" "${SERVER_PACKAGES[@]}" "${NODE_PACKAGES[@]}") ;;
    *)       die "unknown group '$group' (use build, servers, node, bench or all)" ;;
esac

is_installed() {
    # The Node.js build in this machine image ships its own npm and conflicts
    # with Debian's npm package: an npm on the PATH is enough.
    if [[ "$1" == npm ]] && command -v npm >/dev/null; then
        return 0
    fi
    [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" == "install ok installed" ]]
}

missing=()
for package in "${wanted[@]}"; do
    is_installed "$package" || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

[[ $(id -u) -eq 0 ]] || die "missing packages (${missing[*]}); run as root to install them"

export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Another apt-get may be running. dpkg's own lock is waited for through
# DPkg::Lock::Timeout, but the lists and archive locks are not: retry on those.
readonly LOCK_RETRIES=120 LOCK_RETRY_SECONDS=5
apt() {
    local attempt
    for ((attempt = 1; attempt <= LOCK_RETRIES; ++attempt)); do
        apt-get -q -o DPkg::Lock::Timeout=600 "$@" >"$log" 2>&1 && return 0
        grep -q 'Could not get lock' "$log" || break
        sleep "$LOCK_RETRY_SECONDS"
    done
    cat "$log" >&2
    return 1
}

apt update || die "apt-get update failed"
apt install -y --no-install-recommends "${missing[@]}" || die "apt-get install failed for: ${missing[*]}"

for package in "${missing[@]}"; do
    is_installed "$package" || die "package $package is still not installed"
done
