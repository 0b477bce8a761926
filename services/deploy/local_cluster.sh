#!/usr/bin/env bash
# The services as they run beyond one machine, on this one: a throwaway PostgreSQL cluster,
# N rollpaint-services processes on their own ports, and haproxy in front of them with health
# checks, all on 127.0.0.1. Everything it started is stopped when it ends.
#
#   services/deploy/local_cluster.sh [options] [-- COMMAND ...]
#
#   --processes N        service processes behind the balancer (default 2)
#   --sqlite             one process on SQLite (in the temporary folder) instead of PostgreSQL
#   --build DIR          the build folder holding bin/rollpaint-services (default build)
#   --settings FILE      the services' settings (default: the packaged ones)
#   --io-threads N       passed to every process; so is --workers N
#   --workers N
#   --cpus-per-process K pins each process to K cores of its own (taskset), as if each had a
#                        small machine; the database, the balancer and COMMAND get the rest
#
# It prints "balancer http://127.0.0.1:PORT" once every process answers through the balancer.
# Without COMMAND it then waits for Ctrl-C (SIGINT) or SIGTERM; with one, it runs COMMAND with
# RP_BALANCER_URL, RP_DATABASE (the database address, "" for SQLite), RP_DATA_DIR (the SQLite
# data folder, "" for PostgreSQL), RP_SERVICE_URLS (the processes' own addresses, space-
# separated) and RP_SERVICE_PIDS in its environment, then stops everything and exits with
# COMMAND's status.
#
# RP_CLUSTER_FAST=1 starts the database without flushes to disk (postgres_cluster.sh --fast), to
# see what the flushes cost; never for data that matters. RP_CLUSTER_FAST=async only acknowledges
# commits before their flush (postgres_cluster.sh --async-commit).
#
# Needs postgresql and haproxy (scripts/bootstrap installs both). PostgreSQL runs as the system
# user postgres when this runs as root (see postgres_cluster.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
processes=2
sqlite=0
build="$root/build"
settings=""
cpus=0
service_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --processes) processes=$2; shift 2 ;;
    --sqlite) sqlite=1; shift ;;
    --build) build=$2; shift 2 ;;
    --settings) settings=$2; shift 2 ;;
    --io-threads | --workers) service_options+=("$1" "$2"); shift 2 ;;
    --cpus-per-process) cpus=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "local_cluster.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
command=("$@")
say() { echo "local_cluster.sh: $*" >&2; }
[ -x "$build/bin/rollpaint-services" ] || { say "no $build/bin/rollpaint-services (build first)"; exit 2; }
command -v haproxy > /dev/null || { say "haproxy is not installed (scripts/bootstrap)"; exit 2; }
[ "$sqlite" -eq 0 ] || [ "$processes" -eq 1 ] || { say "SQLite serves one process"; exit 2; }

work="$(mktemp -d /tmp/rp-cluster.XXXXXX)"
pids=()
haproxy_pid=""
cleanup() {
  trap - EXIT INT TERM
  [ -z "$haproxy_pid" ] || kill "$haproxy_pid" 2> /dev/null || true
  # SIGTERM: each process answers what it holds and writes what it must.
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}" $haproxy_pid; do wait "$pid" 2> /dev/null || true; done
  [ "$sqlite" -eq 1 ] || "$root/services/deploy/postgres_cluster.sh" stop "$work/postgres"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
ulimit -n "$(ulimit -Hn)"

# The cores: K per process from the top, the rest for everything else.
ncpu=$(nproc)
if [ "$cpus" -gt 0 ] && [ $((cpus * processes)) -ge "$ncpu" ]; then
  say "$processes x $cpus cores leave none of $ncpu for the rest"
  exit 2
fi
# Both exec, so a process started in the background with them has the pid that $! gives.
pinned() { # index command...
  local i=$1
  shift
  if [ "$cpus" -gt 0 ]; then
    local last=$((ncpu - 1 - i * cpus))
    exec taskset -c "$((last - cpus + 1))-$last" "$@"
  fi
  exec "$@"
}
others() {
  [ "$cpus" -eq 0 ] || exec taskset -c "0-$((ncpu - 1 - processes * cpus))" "$@"
  exec "$@"
}

# The database's server and every backend it starts run on the others' cores too: left to float,
# they would take turns on the processes' own cores.
database=""
cluster_mode=""
case "${RP_CLUSTER_FAST:-}" in
  "") ;;
  async) cluster_mode=--async-commit ;;
  *) cluster_mode=--fast ;;
esac
if [ "$sqlite" -eq 0 ]; then
  database="$(others "$root/services/deploy/postgres_cluster.sh" start "$work/postgres" $cluster_mode)"
fi

settings_option=()
[ -z "$settings" ] || settings_option=(--settings "$settings")
urls=()
for i in $(seq 0 $((processes - 1))); do
  out="$work/services-$i.out"
  if [ "$sqlite" -eq 1 ]; then
    pinned "$i" "$build/bin/rollpaint-services" --port 0 --data "$work/data" \
      "${settings_option[@]}" "${service_options[@]}" > "$out" 2> "$work/services-$i.log" &
  else
    pinned "$i" "$build/bin/rollpaint-services" --port 0 --database "$database" \
      "${settings_option[@]}" "${service_options[@]}" > "$out" 2> "$work/services-$i.log" &
  fi
  pids+=($!)
  for _ in $(seq 300); do grep -q listening "$out" && break; sleep 0.05; done
  url="$(sed -n 's/^listening on //p' "$out")"
  [ -n "$url" ] || { say "service process $i did not start: $(tail -3 "$work/services-$i.log")"; exit 1; }
  urls+=("$url")
done

write_haproxy_config() {
  cat > "$work/haproxy.cfg" << CONF
global
  maxconn 8000
defaults
  # Connections are balanced, not requests: each client's keep-alive connection stays with the
  # process it reached, and haproxy passes its bytes on without parsing the requests (under the
  # players' load it took a third more CPU in HTTP mode, on the cores it shares with the database
  # and the players). The processes keep their own HTTP time-outs.
  mode tcp
  # A connection a process refuses (it ended, and is not marked down yet) goes to another.
  option redispatch
  retries 2
  timeout connect 5s
  timeout client 65s
  timeout server 65s
frontend rollpaint
  bind 127.0.0.1:$balancer_port
  maxconn 8000
  default_backend services
backend services
  balance leastconn
  # A process that stops answering leaves the rotation after two failed checks a second apart;
  # its connections are closed then, and their clients connect again to another.
  option httpchk GET /zh_android/update.json
  http-check expect status 200
CONF
  local i=0
  for url in "${urls[@]}"; do
    echo "  server s$i ${url#http://} check inter 1s fall 2 rise 1 on-marked-down shutdown-sessions" \
      >> "$work/haproxy.cfg"
    i=$((i + 1))
  done
}
# A free port: a few tries at random ones.
balancer_port=""
for _ in $(seq 10); do
  balancer_port=$((20000 + RANDOM % 30000))
  write_haproxy_config
  others haproxy -db -f "$work/haproxy.cfg" > "$work/haproxy.log" 2>&1 &
  haproxy_pid=$!
  ok=0
  for _ in $(seq 100); do
    if curl -sf -o /dev/null "http://127.0.0.1:$balancer_port/zh_android/update.json"; then
      ok=1
      break
    fi
    kill -0 "$haproxy_pid" 2> /dev/null || break
    sleep 0.05
  done
  [ "$ok" -eq 0 ] || break
  kill "$haproxy_pid" 2> /dev/null || true
  wait "$haproxy_pid" 2> /dev/null || true
  haproxy_pid=""
  balancer_port=""
done
[ -n "$balancer_port" ] || { say "haproxy did not start: $(tail -3 "$work/haproxy.log")"; exit 1; }
balancer="http://127.0.0.1:$balancer_port"
echo "balancer $balancer"
say "$processes process(es) ${urls[*]} on ${database:-SQLite}"

if [ ${#command[@]} -eq 0 ]; then
  # Until Ctrl-C or SIGTERM (the traps end it and clean up), or a process dies.
  wait -n "${pids[@]}" "$haproxy_pid" || true
  say "a process ended on its own; stopping"
  exit 1
fi
status=0
export RP_BALANCER_URL="$balancer" RP_DATABASE="$database" RP_SERVICE_URLS="${urls[*]}"
export RP_SERVICE_PIDS="${pids[*]}"
export RP_DATA_DIR=""
[ "$sqlite" -eq 0 ] || RP_DATA_DIR="$work/data"
(others "${command[@]}") || status=$?
exit "$status"
