#!/usr/bin/env bash
# Side-by-side figure for bench_printing: LibreOffice converting the same body
# text to PDF. Needs soffice (libreoffice-writer); not part of the build.
#   bench/libreoffice_compare.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QINDRAL_BENCH_BODY="$work/body.txt" "$build/bench/bench_printing" --benchmark_filter=BM_BreakBody >/dev/null 2>&1
command -v soffice >/dev/null || { echo "soffice not installed: no LibreOffice figure"; exit 0; }
start=$(date +%s.%N)
soffice --headless --convert-to pdf --outdir "$work" "$work/body.txt" >/dev/null 2>&1
end=$(date +%s.%N)
pages=$(pdfinfo "$work/body.pdf" | awk '/^Pages:/ {print $2}')
secs=$(echo "$end - $start" | bc)
echo "LibreOffice: $pages pages in $secs s ($(echo "scale=1; $pages / $secs" | bc) pages/s)"
