#!/usr/bin/env bash
# Makes sure unixODBC knows the drivers the tests connect with:
# "PostgreSQL Unicode" and "PostgreSQL ANSI" (odbc-postgresql) and
# "MariaDB Unicode" (odbc-mariadb).
#
#   scripts/odbc-drivers.sh
#
# The Debian packages register them in /etc/odbcinst.ini; a driver that is
# missing there is registered here (`odbcinst -i -d`, needs root). Entries that
# exist are left as they are: the tests' connection strings switch psqlODBC's
# logging off themselves.
set -euo pipefail

die() { echo "odbc-drivers.sh: $*" >&2; exit 1; }

command -v odbcinst >/dev/null || die "unixODBC is not installed (run scripts/install-deps.sh servers)"

# library_path PACKAGE FILE: where the package installed the driver library.
library_path() {
    local path
    path=$(dpkg -L "$1" 2>/dev/null | grep -m1 "/$2\$") \
        || die "package $1 does not hold $2 (run scripts/install-deps.sh servers)"
    echo "$path"
}

# register NAME DESCRIPTION PACKAGE LIBRARY
register() {
    odbcinst -q -d -n "$1" >/dev/null 2>&1 && return 0
    local driver template
    driver=$(library_path "$3" "$4")
    template=$(mktemp)
    trap 'rm -f "$template"' RETURN
    cat >"$template" <<INI
[$1]
Description=$2
Driver=$driver
Debug=0
CommLog=0
INI
    odbcinst -i -d -f "$template" >/dev/null || die "could not register the ODBC driver \"$1\""
    odbcinst -q -d -n "$1" >/dev/null 2>&1 || die "ODBC driver \"$1\" is still unknown after registering it"
}

register "PostgreSQL Unicode" "PostgreSQL ODBC driver (Unicode version)" odbc-postgresql psqlodbcw.so
register "PostgreSQL ANSI" "PostgreSQL ODBC driver (ANSI version)" odbc-postgresql psqlodbca.so
register "MariaDB Unicode" "MariaDB Connector/ODBC (Unicode)" odbc-mariadb libmaodbc.so
