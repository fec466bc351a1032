#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
cd "${QINDRAL_BUILD_DIR:-build}"
# A suite that fails is run once more (window tests wait for the window system
# and can time out on a loaded machine); a real fault fails both runs.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 --repeat until-pass:2
