#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/check-format.sh
bash scripts/build.sh
# The suites that use the database run a second time on a throw-away
# PostgreSQL server (the "_pg" tests), stopped again at the end.
pg_server="$(pwd)/scripts/pg-test-server.sh"
eval "$(bash "$pg_server" start)"
trap 'bash "$pg_server" stop "$QINDRAL_PG_TEST_DIR"' EXIT
cd "${QINDRAL_BUILD_DIR:-build}"
# The suites run side by side; the window-manager test alone (RUN_SERIAL).
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 -j "$(nproc)"
cd ..
# Once more under AddressSanitizer and UndefinedBehaviorSanitizer, with Q_ASSERT checked.
bash scripts/test-sanitized.sh
