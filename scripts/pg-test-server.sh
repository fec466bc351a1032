#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests, in a temporary folder, reached
# through a Unix socket in that folder only (no network port is opened).
#   eval "$(bash scripts/pg-test-server.sh start)"   # sets QINDRAL_TEST_PG_URL and QINDRAL_PG_TEST_DIR
#   bash scripts/pg-test-server.sh stop "$QINDRAL_PG_TEST_DIR"
# initdb refuses to run as root: as root the server runs as the user "nobody".
set -euo pipefail
bindir=""
for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && bindir="$d"; done
if [ -z "$bindir" ]; then
    echo "pg-test-server: PostgreSQL is not installed (postgresql-15)" >&2
    exit 1
fi
as_server() {
    if [ "$(id -u)" = "0" ]; then runuser -u nobody -- "$@"; else "$@"; fi
}
case "${1:-}" in
start)
    dir="$(mktemp -d /tmp/qindral-pg.XXXXXX)"
    chmod 755 "$dir"
    [ "$(id -u)" = "0" ] && chown nobody "$dir"
    cd "$dir" # a folder the server's user may enter
    # The port only names the socket file in the folder; a free one is taken all the same.
    port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    as_server "$bindir/initdb" -D "$dir/data" -U qindral --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "export QINDRAL_PG_TEST_DIR='$dir'"
    echo "export QINDRAL_TEST_PG_URL='postgresql://qindral@/postgres?host=$dir&port=$port'"
    ;;
stop)
    dir="${2:-${QINDRAL_PG_TEST_DIR:-}}"
    [ -n "$dir" ] && [ -d "$dir/data" ] || exit 0
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
*)
    echo "usage: pg-test-server.sh start | stop [FOLDER]" >&2
    exit 2
    ;;
esac
