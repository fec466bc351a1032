#!/usr/bin/env bash
# Fails when a source file differs from the project's .clang-format, when a
# comment or a document names a file that does not exist, or when a function
# body is longer than 80 lines.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
    xargs -0 clang-format --dry-run --Werror
# Every file a comment or a document names exists.
python3 scripts/check-paths.py
# No function body is longer than 80 lines (tables excepted).
python3 scripts/check_function_length_test.py -q 2>/dev/null || python3 scripts/check_function_length_test.py
python3 scripts/check-function-length.py
