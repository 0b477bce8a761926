#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the services: made in a temporary folder, listening on a
# free port of 127.0.0.1 only, with a random password kept in an owner-only pass file.
#
#   services/deploy/postgres_cluster.sh start STATE_DIR [--fast]   prints the database address
#   services/deploy/postgres_cluster.sh stop STATE_DIR
#
# start writes STATE_DIR/url (postgresql://rollpaint@127.0.0.1:PORT/rollpaint?passfile=...), the
# address the services take with --database; the password is only in the pass file. A cluster
# left by an earlier start on the same STATE_DIR is stopped first. --fast turns off fsync and
# synchronous commits: for tests, whose cluster is thrown away. stop stops the cluster and
# removes its folder.
#
# PostgreSQL's servers refuse to run as root. Run as root, the cluster belongs to the system
# user "postgres", which Debian's postgresql package creates (it is created here the same way
# when missing); run as anyone else, to that user.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop STATE_DIR [--fast]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
action=$1
state=$2
fast=${3:-}
pg_bin=/usr/lib/postgresql/15/bin

fail() {
  echo "postgres_cluster.sh: PostgreSQL did not start: $*" >&2
  exit 1
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  [ -f "$state/cluster" ] || return 0
  local dir
  dir=$(cat "$state/cluster")
  if [ -d "$dir/data" ]; then
    as_owner "$pg_bin/pg_ctl" stop -D "$dir/data" -m fast -w -t 30 > /dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  rm -f "$state/cluster" "$state/url"
}

case "$action" in
  stop)
    stop_cluster
    exit 0
    ;;
  start) ;;
  *) usage ;;
esac

[ -x "$pg_bin/initdb" ] || fail "$pg_bin/initdb is missing (apt-get install postgresql, or scripts/bootstrap)"
mkdir -p "$state"
stop_cluster

if [ "$(id -u)" -eq 0 ] && ! getent passwd postgres > /dev/null; then
  adduser --system --quiet --home /var/lib/postgresql --no-create-home --shell /bin/bash \
    --group --gecos "PostgreSQL administrator" postgres ||
    fail "cannot create the system user postgres"
fi

dir=$(mktemp -d /tmp/rp-postgres.XXXXXX)
echo "$dir" > "$state/cluster"
chmod 700 "$dir"
password=$(od -An -tx1 -N24 /dev/urandom | tr -d ' \n')
printf '%s\n' "$password" > "$dir/pwfile"
[ "$(id -u)" -ne 0 ] || chown -R postgres:postgres "$dir"
as_owner "$pg_bin/initdb" -D "$dir/data" -U rollpaint --pwfile="$dir/pwfile" \
  --auth-host=scram-sha-256 --auth-local=reject -E UTF8 --locale=C > "$dir/initdb.log" 2>&1 ||
  fail "initdb failed: $(tail -3 "$dir/initdb.log" | tr '\n' ' ')"
rm -f "$dir/pwfile"

{
  echo "listen_addresses = '127.0.0.1'"
  echo "unix_socket_directories = ''"
  echo "max_connections = 400"
  echo "shared_buffers = 256MB"
  # A checkpoint (and the whole pages written to the log after it) at most every 15 minutes.
  echo "max_wal_size = 8GB"
  echo "checkpoint_timeout = 15min"
  echo "logging_collector = off"
  if [ "$fast" = "--fast" ]; then
    echo "fsync = off"
    echo "synchronous_commit = off"
    echo "full_page_writes = off"
  fi
} >> "$dir/data/postgresql.conf"

# A free port: a few tries at random ones, the server telling whether it could bind.
port=""
for _ in $(seq 10); do
  try=$((20000 + RANDOM % 30000))
  if as_owner "$pg_bin/pg_ctl" start -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $try" > /dev/null 2>&1; then
    port=$try
    break
  fi
  grep -q "could not bind\|already in use" "$dir/server.log" 2> /dev/null ||
    fail "$(tail -3 "$dir/server.log" 2> /dev/null | tr '\n' ' ')"
done
[ -n "$port" ] || fail "no free port after 10 tries"

# The pass file belongs to whoever runs the services (libpq wants it owner-only).
passfile="$state/pgpass"
printf '127.0.0.1:%s:*:rollpaint:%s\n' "$port" "$password" > "$passfile"
chmod 600 "$passfile"
passfile=$(cd "$state" && pwd)/pgpass
url="postgresql://rollpaint@127.0.0.1:$port/rollpaint?passfile=$passfile"
PGPASSFILE=$passfile "$pg_bin/psql" -q -d "postgresql://rollpaint@127.0.0.1:$port/postgres" \
  -c "CREATE DATABASE rollpaint" > /dev/null 2> "$dir/createdb.log" ||
  fail "cannot create the database: $(cat "$dir/createdb.log")"
echo "$url" > "$state/url"
echo "$url"
