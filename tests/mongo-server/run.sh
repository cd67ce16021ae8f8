#!/usr/bin/env bash
# Starts or stops one instance of the MongoDB wire-protocol test server.
#   run.sh start [server flags]   prints the port; writes $dir/env.sh
#   run.sh stop                   harmless when nothing runs
#   run.sh status                 prints the port; fails when it does not run
# The instance lives in ${KESTRUM_MONGO_DIR:-/tmp/kestrum-mongo} (pid, port,
# env.sh, server.log): give each instance its own folder to run several.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=${KESTRUM_MONGO_DIR:-/tmp/kestrum-mongo}
start_timeout_tenths=100

say() { echo "mongo-server/run.sh: $*" >&2; }

# True while the process runs; an ended one that is not reaped yet (a zombie) does not count.
alive() {
  local stat
  stat=$(<"/proc/$1/stat") 2>/dev/null || return 1
  stat=${stat##*) }
  [[ ${stat%% *} != Z ]]
}

# True while `pid` is our server, not a process that got the number later.
is_server() {
  alive "$1" && tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -q "$here/server.js"
}

running_pid() {
  local pid
  [[ -f $dir/pid ]] || return 1
  pid=$(<"$dir/pid")
  [[ $pid =~ ^[0-9]+$ ]] && is_server "$pid" || return 1
  echo "$pid"
}

install_packages() {
  [[ -f $here/node_modules/bson/package.json && -f $here/node_modules/mingo/package.json ]] && return 0
  command -v npm >/dev/null || { say "npm is missing (apt-get install nodejs npm)"; exit 1; }
  # Several instances may start at once: one installs, the others wait.
  (
    flock 9
    if [[ ! -f $here/node_modules/bson/package.json || ! -f $here/node_modules/mingo/package.json ]]; then
      say "installing the server's npm packages"
      (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >&2)
    fi
  ) 9>"${TMPDIR:-/tmp}/kestrum-mongo-npm.lock"
}

port_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
  if pid=$(running_pid); then
    say "already running (pid $pid, port $(cat "$dir/port" 2>/dev/null)); run.sh stop first"
    exit 1
  fi
  install_packages
  mkdir -p "$dir"
  rm -f "$dir/port" "$dir/env.sh" "$dir/pid"
  nohup node "$here/server.js" --port-file "$dir/port" "$@" </dev/null >>"$dir/server.log" 2>&1 &
  local pid=$!
  echo "$pid" >"$dir/pid"
  for ((i = 0; i < start_timeout_tenths; i++)); do
    if ! alive "$pid"; then
      say "the server ended at start; its log ($dir/server.log) ends with:"
      tail -n 20 "$dir/server.log" >&2
      rm -f "$dir/pid"
      exit 1
    fi
    if [[ -s $dir/port ]] && port_answers "$(<"$dir/port")"; then
      local port
      port=$(<"$dir/port")
      echo "export KESTRUM_MONGO_ADDR=127.0.0.1:$port" >"$dir/env.sh"
      echo "$port"
      return 0
    fi
    sleep 0.1
  done
  say "the server did not answer within $((start_timeout_tenths / 10)) s; see $dir/server.log"
  stop
  exit 1
}

stop() {
  local pid
  if pid=$(running_pid); then
    kill "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      alive "$pid" || break
      sleep 0.05
    done
    if alive "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$dir/pid" "$dir/port" "$dir/env.sh"
}

status() {
  running_pid >/dev/null && [[ -s $dir/port ]] && port_answers "$(<"$dir/port")" || return 3
  cat "$dir/port"
}

case ${1:-} in
  start) shift; start "$@" ;;
  stop) stop ;;
  status) status ;;
  *) echo "usage: $0 start [server flags] | stop | status" >&2; exit 2 ;;
esac
