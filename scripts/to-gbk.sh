#!/usr/bin/env bash
# Writes a UTF-8 text file into dist/ as GBK with CR LF line ends:
#   scripts/to-gbk.sh SOURCE.txt dist/sys/zdxx.ini
set -euo pipefail
sed 's/\r$//; s/$/\r/' "$1" | iconv -f UTF-8 -t GBK > "$2"
