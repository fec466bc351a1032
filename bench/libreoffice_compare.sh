#!/usr/bin/env bash
# Side-by-side figure for bench_printing: LibreOffice converting the same body
# text to PDF. Needs soffice (libreoffice-writer); not part of the build.
# After a warm-up that creates LibreOffice's profile (in a folder of its own),
# RUNS (5) interleaved runs of each; min/median/max of wall and CPU time.
# SIZE_KB (600) is the size of the body as a UTF-8 text file: the generated
# body (about 3 MB) is cut after the last whole paragraph within it; 0 takes
# all of it.
#   [RUNS=5] bench/libreoffice_compare.sh BUILD_DIR [SIZE_KB]
set -euo pipefail
build=${1:-build}
size_kb=${2:-600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QINDRAL_BENCH_BODY="$work/body.txt" "$build/bench/bench_printing" --benchmark_filter=BM_BreakBody >/dev/null 2>&1
python3 - "$work/body.txt" "$size_kb" <<'PY'
import sys
name, limit = sys.argv[1], int(sys.argv[2]) * 1024
data = open(name, "rb").read()
if limit > 0 and len(data) > limit:
    cut = data.rfind(b"\n", 0, limit + 1)
    open(name, "wb").write(data[:cut if cut > 0 else limit])
PY
# The same text laid out as the transcript is: A4 with the style's margins,
# 仿宋 (AR PL UMing) 三号 (16 pt), 29 pt lines, justified, hanging indent.
python3 - "$work/body.txt" "$work/body_styled.fodt" <<'PY'
import sys, html
text = open(sys.argv[1], encoding="utf-8", errors="replace").read().replace("\r\n", "\n")
paras = "".join('<text:p text:style-name="Standard">%s</text:p>' % html.escape(p) for p in text.split("\n"))
open(sys.argv[2], "w", encoding="utf-8").write("""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="UMing" svg:font-family="'AR PL UMing CN'"/></office:font-face-decls>
<office:styles><style:style style:name="Standard" style:family="paragraph">
<style:paragraph-properties fo:line-height="29pt" fo:text-align="justify" fo:margin-left="32pt" fo:text-indent="-32pt"/>
<style:text-properties style:font-name="UMing" style:font-name-asian="UMing" fo:font-size="16pt" style:font-size-asian="16pt"/>
</style:style></office:styles>
<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm"
 fo:page-height="29.7cm" fo:margin-top="3cm" fo:margin-bottom="2.5cm" fo:margin-left="2.8cm" fo:margin-right="2.2cm"/>
</style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>%s</office:text></office:body></office:document>""" % paras)
PY
# Our side, measured the same way (process start to PDF on disk): the command
# line composing the same text as a transcript record.
python3 - "$work/body.txt" "$work/record.xml" <<'PY'
import sys, html
text = open(sys.argv[1], encoding="utf-8").read()
open(sys.argv[2], "w", encoding="utf-8").write('<?xml version="1.0" encoding="UTF-8"?>\n<Record><THLB>谈话笔录</THLB>'
    '<THCS>1</THCS><THDX_XM>张三</THDX_XM><THNR>%s</THNR></Record>' % html.escape(text))
PY
cp -r "$(dirname "$0")/../dist" "$work/home"
command -v soffice >/dev/null || { echo "soffice not installed: no LibreOffice figure" >&2; exit 1; }
profile="file://$work/lo-profile"
# Wall and CPU seconds (user + system, the children included) of one command,
# to the microsecond (time(1) gives hundredths, a fifth of our side's time).
timed() {
    python3 -c '
import os, resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wall = time.monotonic() - start
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.4f %.4f" % (wall, u.ru_utime + u.ru_stime))' "$@"
}
ours() {
    timed "$build/qindral-cli" pdf --home "$work/home" --record "$work/record.xml" "$work/ours.pdf"
}
theirs() { # $1: the input file
    timed soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$work" "$1"
}
# Warm-up: LibreOffice creates its profile on its first start, and both
# programs' files come into the page cache.
theirs "$work/body.txt" >/dev/null
ours >/dev/null
theirs "$work/body_styled.fodt" >/dev/null
runs=${RUNS:-5}
: >"$work/ours.txt"
: >"$work/plain.txt"
: >"$work/styled.txt"
for _ in $(seq "$runs"); do # interleaved: a load change on the machine hits all three alike
    ours >>"$work/ours.txt"
    theirs "$work/body.txt" >>"$work/plain.txt"
    theirs "$work/body_styled.fodt" >>"$work/styled.txt"
done
# min / median / max of a column (1: wall, 2: CPU).
stats() {
    cut -d' ' -f"$2" "$1" | sort -g | awk '{v[NR] = $1} END {printf "%.4f %.4f %.4f", v[1], v[int((NR + 1) / 2)], v[NR]}'
}
pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
report() { # $1: label, $2: times file, $3: PDF
    read -r wmin wmed wmax <<<"$(stats "$2" 1)"
    read -r cmin cmed cmax <<<"$(stats "$2" 2)"
    printf "%-44s %5s pages  wall s min/med/max %s/%s/%s  CPU s %s/%s/%s\n" "$1" "$(pages "$3")" \
        "$wmin" "$wmed" "$wmax" "$cmin" "$cmed" "$cmax"
}
echo "body $(($(wc -c <"$work/body.txt") / 1024)) KB (UTF-8), $runs interleaved runs of each:"
report "qindral-cli pdf (process start to PDF)" "$work/ours.txt" "$work/ours.pdf"
report "LibreOffice, plain text import" "$work/plain.txt" "$work/body.pdf"
report "LibreOffice, laid out as the transcript" "$work/styled.txt" "$work/body_styled.pdf"
ratio() { # median over median, min over min, of a column
    awk -v a="$(stats "$work/styled.txt" "$1")" -v b="$(stats "$work/ours.txt" "$1")" 'BEGIN {
        split(a, x, " "); split(b, y, " "); printf "%.1f times as long (medians), %.1f (minima)", x[2] / y[2], x[1] / y[1] }'
}
echo "same text laid out as a transcript, LibreOffice takes: wall $(ratio 1); CPU $(ratio 2)"
