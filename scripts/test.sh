#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test through CTest.
# Each phase prints its time as it ends; all of them are listed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
QINDRAL_PHASE_LOG="$(mktemp)"
export QINDRAL_PHASE_LOG
pg_server="$(pwd)/scripts/pg-test-server.sh"
QINDRAL_PG_TEST_DIR=""
finish() {
    if [ -n "$QINDRAL_PG_TEST_DIR" ]; then bash "$pg_server" stop "$QINDRAL_PG_TEST_DIR"; fi
    phase_summary
    rm -f "$QINDRAL_PHASE_LOG"
}
trap finish EXIT
phase deps bash scripts/deps.sh
phase checks bash scripts/check-format.sh
bash scripts/build.sh
# The suites that use the database run a second time on a throw-away
# PostgreSQL server (the "_pg" tests), stopped again after them.
eval "$(bash "$pg_server" start)"
# The suites run side by side, twice as many as there are cores: they spend
# about half of their time waiting (on the server, on the programs they start,
# on timers). The window-manager test runs alone (RUN_SERIAL).
(cd "${QINDRAL_BUILD_DIR:-build}" &&
    QT_QPA_PLATFORM=offscreen phase tests ctest --output-on-failure --timeout 900 -j "$((2 * $(nproc)))")
bash "$pg_server" stop "$QINDRAL_PG_TEST_DIR"
QINDRAL_PG_TEST_DIR=""
# Once more under AddressSanitizer and UndefinedBehaviorSanitizer, with Q_ASSERT checked.
bash scripts/test-sanitized.sh
