#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang in ./build-fuzz and runs
# each for the given number of seconds (default 60), or only the named ones:
#   bash scripts/fuzz.sh [SECONDS] [NAME...]
# New inputs go to build-fuzz/corpus/<name> (the seeds in fuzz/corpus stay as
# they are); an input that crashes is kept in build-fuzz/findings/ and the
# script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
shift || true
BUILD_DIR="${QINDRAL_FUZZ_BUILD_DIR:-build-fuzz}"
if [[ ! -f "$BUILD_DIR/CMakeCache.txt" ]]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQINDRAL_FUZZ=ON -DQINDRAL_BUILD_TESTS=OFF -DQINDRAL_BUILD_BENCH=OFF
fi
cmake --build "$BUILD_DIR" --target fuzz
names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
    for dir in fuzz/corpus/*/; do names+=("$(basename "$dir")"); done
fi
mkdir -p "$BUILD_DIR/findings"
failed=0
for name in "${names[@]}"; do
    mkdir -p "$BUILD_DIR/corpus/$name"
    echo "== $name (${SECONDS_EACH}s)"
    if ! "$BUILD_DIR/fuzz/fuzz_$name" "$BUILD_DIR/corpus/$name" "fuzz/corpus/$name" \
        -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$BUILD_DIR/findings/$name-" 2>"$BUILD_DIR/fuzz-$name.log"; then
        echo "   finding: see $BUILD_DIR/fuzz-$name.log and $BUILD_DIR/findings/"
        failed=1
    else
        grep -E '^stat::number_of_executed_units' "$BUILD_DIR/fuzz-$name.log" || true
    fi
done
exit $failed
