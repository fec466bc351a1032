#!/usr/bin/env bash
# Fetches the Fandol typefaces (仿宋, 宋体, 黑体, 楷体 as OpenType) that the
# program ships in its fonts folder. They come from the Debian package
# texlive-lang-chinese, which is downloaded and unpacked into a cache folder
# (never installed); only the Fandol files and their licence are kept.
#
# Usage: fetch-fonts.sh [TARGET_DIR]
# TARGET_DIR defaults to $QINDRAL_FONT_CACHE, else ~/.cache/qindral/fonts.
# Exits 0 when the fonts are there afterwards, 1 when they could not be had.
set -euo pipefail

TARGET="${1:-${QINDRAL_FONT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qindral/fonts}}"
FILES=(FandolFang-Regular.otf FandolSong-Regular.otf FandolSong-Bold.otf
       FandolHei-Regular.otf FandolHei-Bold.otf FandolKai-Regular.otf)

complete() {
    for f in "${FILES[@]}" FANDOL-COPYING; do
        [ -s "$TARGET/$f" ] || return 1
    done
}

if complete; then
    exit 0
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
if ! apt-get download texlive-lang-chinese >download.log 2>&1; then
    echo "fetch-fonts: cannot download texlive-lang-chinese (run apt-get update?):" >&2
    tail -n 3 download.log >&2
    exit 1
fi
dpkg -x texlive-lang-chinese_*.deb unpacked
SRC="unpacked/usr/share/texlive/texmf-dist/fonts/opentype/public/fandol"
DOC="unpacked/usr/share/doc/texlive-doc/fonts/fandol"
mkdir -p "$TARGET"
for f in "${FILES[@]}"; do
    if [ ! -s "$SRC/$f" ]; then
        echo "fetch-fonts: the package holds no $f" >&2
        exit 1
    fi
    cp "$SRC/$f" "$TARGET/$f.part" && mv "$TARGET/$f.part" "$TARGET/$f"
done
# The licence: GPL version 3 with the font exception, and the fonts' README.
if [ -s "$DOC/COPYING.gz" ]; then
    gzip -dc "$DOC/COPYING.gz" >"$TARGET/FANDOL-COPYING"
elif [ -s "$DOC/COPYING" ]; then
    cp "$DOC/COPYING" "$TARGET/FANDOL-COPYING"
fi
[ -s "$DOC/README" ] && cp "$DOC/README" "$TARGET/FANDOL-README"
if ! complete; then
    echo "fetch-fonts: the Fandol licence is missing from the package" >&2
    exit 1
fi
echo "fetch-fonts: Fandol typefaces in $TARGET"
