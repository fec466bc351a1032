#!/usr/bin/env bash
# Builds the program and its suites with AddressSanitizer and
# UndefinedBehaviorSanitizer (and Q_ASSERT checked) in a second build folder
# and runs every suite in it once. The database suites run on SQLite only
# here; the PostgreSQL runs are in the ordinary build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
BUILD_DIR="${QINDRAL_SANITIZE_BUILD_DIR:-build-sanitize}"
# Unoptimized: the instrumentation finds as much as with -O1, and optimizing
# instrumented code took a third of this build's time; the suites' run time
# hardly changes (it is mostly Qt's, the database's and the waiting).
# -g1 keeps the line numbers in the reports.
phase sanitized-configure cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O0 -g1" \
    -DQINDRAL_SANITIZE=ON -DQINDRAL_BUILD_BENCH=OFF -DQINDRAL_WERROR=ON
phase sanitized-build cmake --build "$BUILD_DIR" --parallel "$(nproc)"
cd "$BUILD_DIR"
# Leaks of libraries at exit are not memory faults; everything else stops the test.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset QINDRAL_TEST_PG_URL
# Not here: the server runs, the package (built from the ordinary build) and
# the window-manager test, whose X11 platform plugin meets a fault of the
# system's libxkbcommon-x11 (it reads past a reply of the X server) that the
# sanitizer stops at before any code of the program runs. As in the ordinary
# run, twice as many suites at a time as there are cores.
QT_QPA_PLATFORM=offscreen phase sanitized-tests ctest --output-on-failure --timeout 900 \
    -E '_pg$|^package$|^subjects_wm$' -j "$((2 * $(nproc)))"
