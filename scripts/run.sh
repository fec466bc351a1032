#!/usr/bin/env bash
# Installs what is needed, builds, seeds a program folder and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --desktop
bash scripts/build.sh
HOME_DIR="${QINDRAL_HOME:-$PWD/home-qindral}"
exec "${QINDRAL_BUILD_DIR:-build}/qindral" --home "$HOME_DIR" "$@"
