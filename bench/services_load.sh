#!/usr/bin/env bash
# Signed-request load on rollpaint-services beside nginx serving a static file, on loopback, in
# one run with one load client (bench_services_load_client): for 1, 8, 32, 128 and 1024
# keep-alive connections, signed GET /account/info against the services, then the same client
# on nginx; requests/s, latency p50, p99 and max, errors, and connections never served.
#
# Usage: bench/services_load.sh [BUILD_DIR] [SECONDS]
# RP_BENCH_COMPARE=PATH adds the rollpaint-services program at PATH (an earlier build, say) as a
# third target, "compare", measured in the same run.
# nginx is only the yardstick of this measurement and not a dependency of the project: install it
# by hand first (apt-get install -y nginx). bench_services_load (Google Benchmark, the in-process
# variant) is run separately.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-10}"
client="$build/bin/bench_services_load_client"
command -v nginx > /dev/null || { echo "services_load.sh: nginx is not installed" >&2; exit 2; }
work="$(mktemp -d)"
cleanup() {
  [ -n "${svc_pid:-}" ] && kill "$svc_pid" 2> /dev/null || true
  [ -n "${cmp_pid:-}" ] && kill "$cmp_pid" 2> /dev/null || true
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)"

"$build/bin/rollpaint-services" --port 0 --data "$work/data" > "$work/services.out" 2>&1 &
svc_pid=$!
for _ in $(seq 200); do grep -q listening "$work/services.out" && break; sleep 0.05; done
services_url="$(sed -n 's/^listening on //p' "$work/services.out")"
[ -n "$services_url" ] || { cat "$work/services.out" >&2; exit 1; }
compare_url=""
if [ -n "${RP_BENCH_COMPARE:-}" ]; then
  "$RP_BENCH_COMPARE" --port 0 --data "$work/compare" > "$work/compare.out" 2>&1 &
  cmp_pid=$!
  for _ in $(seq 200); do grep -q listening "$work/compare.out" && break; sleep 0.05; done
  compare_url="$(sed -n 's/^listening on //p' "$work/compare.out")"
  [ -n "$compare_url" ] || { cat "$work/compare.out" >&2; exit 1; }
fi

mkdir -p "$work/www" "$work/nginx"
chmod 755 "$work" "$work/www"  # nginx workers run as an unprivileged user
cp "$root/data/cdn/zh_android/update.json" "$work/www/update.json"
write_conf() {
  cat > "$work/nginx.conf" << CONF
worker_processes auto;
worker_rlimit_nofile 8192;
pid $work/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  keepalive_requests 100000000;
  keepalive_timeout 120s;
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
}
# A free port: a few tries at random ones.
for _ in $(seq 10); do
  nginx_port=$((20000 + RANDOM % 20000))
  write_conf
  nginx -c "$work/nginx.conf" -p "$work" 2> /dev/null && break
  nginx_port=""
done
[ -n "$nginx_port" ] || { echo "services_load.sh: nginx did not start" >&2; exit 1; }
static_url="http://127.0.0.1:$nginx_port/update.json"
echo "services $services_url, nginx $static_url, $seconds s each"

printf '%-11s %-9s %10s %8s %8s %8s %7s %8s\n' connections target 'req/s' p50_ms p99_ms max_ms errors starved
row() {
  local line
  line="$("$client" "$@")"
  # connections=N requests=R rps=X p50_ms=A p99_ms=B max_ms=C errors=E starved=S
  eval "$(echo "$line" | tr ' ' '\n' | sed 's/^/local /')"
  printf '%-11s %-9s %10s %8s %8s %8s %7s %8s\n' "$connections" "$target" "$rps" "$p50_ms" \
    "$p99_ms" "$max_ms" "$errors" "$starved"
}
for c in 1 8 32 128 1024; do
  target=services row --url "$services_url" --connections "$c" --seconds "$seconds"
  [ -z "$compare_url" ] || target=compare row --url "$compare_url" --connections "$c" --seconds "$seconds"
  target=nginx row --static "$static_url" --connections "$c" --seconds "$seconds"
done
