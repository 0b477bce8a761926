#!/usr/bin/env bash
# 200 simulated players (bench_services_players: sign-in, document saves, account reads, video
# packets with verification ids from the stand-in ad network, withdrawals with captchas, almost
# every request a write) for 60 s against 1, 2 and 4 service processes behind haproxy on one
# PostgreSQL database, and against one process on SQLite for comparison, one after the other in
# one run (services/deploy/local_cluster.sh starts and stops each set-up). Each row: requests/s,
# latency p50 and p99 of every request, errors, and the audit after the load (no lost document,
# every ledger balanced and equal to what the players were paid and withdrew, no verification
# id paid twice, no withdrawal counted twice).
#
# Usage: bench/services_players.sh [BUILD_DIR] [SECONDS] [PLAYERS]
# Each service process is pinned to RP_BENCH_CPUS_PER_PROCESS cores of its own (default 1, 0
# for none), as if each had a small machine of its own; the database, haproxy and the players
# share the other cores. The PostgreSQL cluster keeps its defaults: every commit is flushed to
# disk before it is acknowledged. Needs postgresql, haproxy (scripts/bootstrap) and jq.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-60}"
players="${3:-200}"
cpus="${RP_BENCH_CPUS_PER_PROCESS:-1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The services' settings for the bench: videos count at once (the players do not wait out the
# video's length), levels as claimed, and a tier without limits, so withdrawals go on.
jq '.adNetwork.minWatchSeconds = 0 | .secondsPerLevel = 0 |
    .withdrawTiers = [{"withdrawCode": "b010", "withdrawName": "0.1元", "withdrawAmount": 0.1,
                       "withdrawConditionName": "", "dayLimit": 0, "lifeLimit": 0,
                       "requiredLevel": 0}]' \
  "$root/data/services/settings.json" > "$work/settings.json"

echo "$players players, $seconds s each, $cpus cores per service process ($(nproc) in all)"
printf '%-10s %-9s %9s %8s %8s %8s %7s %9s %12s %7s\n' backend processes 'req/s' p50_ms \
  p99_ms max_ms errors grants withdrawals audit
run() { # backend processes
  local options=(--processes "$2" --settings "$work/settings.json" --cpus-per-process "$cpus")
  [ "$1" = postgresql ] || options+=(--sqlite)
  local line
  line="$("$root/services/deploy/local_cluster.sh" --build "$build" "${options[@]}" -- \
    bash -c '"$0" --url "$RP_BALANCER_URL" --players "$1" --seconds "$2" --settings "$3" \
      --database "$RP_DATABASE" --data "$RP_DATA_DIR"' \
    "$build/bin/bench_services_players" "$players" "$seconds" "$work/settings.json" \
    2> "$work/cluster.log" | grep '^players=' || true)"
  if [ -z "$line" ]; then
    echo "$1 with $2 process(es) gave no result:" >&2
    tail -5 "$work/cluster.log" >&2
    return
  fi
  # players=N requests=R rps=X p50_ms=A p99_ms=B max_ms=C errors=E granted=G withdrawals=W audit=...
  eval "$(echo "$line" | tr ' ' '\n' | sed 's/^/local /')"
  printf '%-10s %-9s %9s %8s %8s %8s %7s %9s %12s %7s\n' "$1" "$2" "$rps" "$p50_ms" "$p99_ms" \
    "$max_ms" "$errors" "$granted" "$withdrawals" "$audit"
  [ "$audit" = passed ] || echo "  $line" >&2
}
run postgresql 1
run postgresql 2
run postgresql 4
run sqlite 1
