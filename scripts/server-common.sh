# shellcheck shell=bash
# Shared by pg-server.sh, mariadb-server.sh and mongo-server.sh; sourced, not run.
# Before sourcing, set SCRIPT_NAME, SERVERS_DIR, LOG_FILE and LOCK_NAME; the
# sourcing script defines start, stop, restart and status, then calls
# run_command "$@".

die() { echo "$SCRIPT_NAME: $*" >&2; exit 1; }

# Where this run's part of the server log begins.
log_offset=0
mark_log() { log_offset=$(stat -c %s "$LOG_FILE" 2>/dev/null || echo 0); }

show_log_and_die() {
    echo "$SCRIPT_NAME: $*; server log ($LOG_FILE):" >&2
    tail -c +$((log_offset + 1)) "$LOG_FILE" 2>/dev/null | tail -n 40 >&2 || true
    exit 1
}

# One command at a time on a server: two first starts would race to create
# its data. The lock is fd 9; whatever starts the server closes it (9>&-),
# or the lock would live as long as the server.
take_lock() {
    install -d -m 0755 "$SERVERS_DIR"
    exec 9>"$SERVERS_DIR/$LOCK_NAME"
    flock -w 300 9 || die "another $SCRIPT_NAME has held $SERVERS_DIR/$LOCK_NAME for 5 minutes"
}

run_command() {
    case "${1:-}" in
        start|stop|restart) take_lock ;;
        status) ;;
        *) die "usage: $SCRIPT_NAME start|stop|restart|status" ;;
    esac
    "$1"
}
