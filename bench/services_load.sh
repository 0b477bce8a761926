#!/usr/bin/env bash
# Signed-request throughput of rollpaint-services beside nginx serving a static file, on loopback.
# Usage: bench/services_load.sh [BUILD_DIR]   (needs: apt-get install -y nginx wrk)
# Runs bench_services_load (signed /account/info and /user/content/update, a CDN document, and the
# same client against nginx) and, when wrk is there, wrk on the unsigned CDN document and on nginx.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'kill "${svc_pid:-}" 2>/dev/null || true; [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/bin/rollpaint-services" --port 0 --data "$work/data" > "$work/services.out" 2>&1 &
svc_pid=$!
for _ in $(seq 100); do grep -q listening "$work/services.out" && break; sleep 0.05; done
services_url="$(sed -n 's/^listening on //p' "$work/services.out")"
echo "services: $services_url"

nginx_port=$((20000 + RANDOM % 20000))
mkdir -p "$work/www" "$work/nginx"
chmod 755 "$work" "$work/www"  # nginx workers run as an unprivileged user
cp "$root/data/cdn/zh_android/update.json" "$work/www/update.json"
cat > "$work/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  keepalive_requests 1000000;
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
nginx -c "$work/nginx.conf" -p "$work"
static_url="http://127.0.0.1:$nginx_port/update.json"
echo "nginx: $static_url"

RP_BENCH_SERVICES_URL="$services_url" RP_BENCH_STATIC_URL="$static_url" \
  "$build/bin/bench_services_load" --benchmark_filter='threads:8'

if command -v wrk > /dev/null; then
  echo "--- wrk, 8 threads, 8 connections, 10 s: nginx static file"
  wrk -t8 -c8 -d10s "$static_url" | grep -E 'Non-2xx|Requests/sec|Latency' || true
  echo "--- wrk, 8 threads, 8 connections, 10 s: services CDN document (unsigned)"
  wrk -t8 -c8 -d10s "$services_url/zh_android/update.json?t=1" | grep -E 'Non-2xx|Requests/sec|Latency' || true
fi
