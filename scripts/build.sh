#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
BUILD_DIR="${QINDRAL_BUILD_DIR:-build}"
phase configure cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQINDRAL_WERROR=ON
phase build cmake --build "$BUILD_DIR" --parallel "$(nproc)"
