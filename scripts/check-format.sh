#!/usr/bin/env bash
# Fails when a source file differs from the project's .clang-format, or when a
# comment or a document names a file that does not exist.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
    xargs -0 clang-format --dry-run --Werror
# Every file a comment or a document names exists.
python3 scripts/check-paths.py
