#!/usr/bin/env bash
# Side-by-side figure for bench_printing: LibreOffice converting the same body
# text to PDF. Needs soffice (libreoffice-writer); not part of the build.
#   bench/libreoffice_compare.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QINDRAL_BENCH_BODY="$work/body.txt" "$build/bench/bench_printing" --benchmark_filter=BM_BreakBody >/dev/null 2>&1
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
convert() {
    local input=$1 name=$2
    local start end pages secs
    start=$(date +%s.%N)
    soffice --headless --convert-to pdf --outdir "$work" "$input" >/dev/null 2>&1
    end=$(date +%s.%N)
    pages=$(pdfinfo "$work/$name.pdf" | awk '/^Pages:/ {print $2}')
    secs=$(echo "$end - $start" | bc)
    last=$secs
    echo "LibreOffice ($3): $pages pages in $secs s ($(echo "scale=1; $pages / $secs" | bc) pages/s)"
}
# Our side, measured the same way (process start to PDF on disk): the command
# line composing the same text as a transcript record.
python3 - "$work/body.txt" "$work/record.xml" <<'PY'
import sys, html
text = open(sys.argv[1], encoding="utf-8").read()
open(sys.argv[2], "w", encoding="utf-8").write('<?xml version="1.0" encoding="UTF-8"?>\n<Record><THLB>谈话笔录</THLB>'
    '<THCS>1</THCS><THDX_XM>张三</THDX_XM><THNR>%s</THNR></Record>' % html.escape(text))
PY
cp -r "$(dirname "$0")/../dist" "$work/home"
start=$(date +%s.%N)
"$build/qindral-cli" pdf --home "$work/home" --record "$work/record.xml" "$work/ours.pdf" >/dev/null 2>&1
end=$(date +%s.%N)
ours=$(echo "$end - $start" | bc)
ourpages=$(pdfinfo "$work/ours.pdf" | awk '/^Pages:/ {print $2}')
echo "qindral-cli pdf: $ourpages pages in $ours s ($(echo "scale=1; $ourpages / $ours" | bc) pages/s)"
command -v soffice >/dev/null || { echo "soffice not installed: no LibreOffice figure"; exit 0; }
convert "$work/body.txt" body "plain text import"
convert "$work/body_styled.fodt" body_styled "laid out as the transcript"
echo "same text laid out as a transcript: LibreOffice takes $(echo "scale=1; $last / $ours" | bc) times as long"
