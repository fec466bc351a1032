#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the program.
set -euo pipefail
if [ "${QINDRAL_SKIP_APT:-0}" = "1" ]; then exit 0; fi
SUDO=""
[ "$(id -u)" = "0" ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
    build-essential cmake ninja-build ccache pkg-config clang-format \
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev libqt6sql6-sqlite libqt6svg6 \
    qt6-translations-l10n qt6-speech-dev qt6-multimedia-dev libqt6opengl6-dev \
    qt6-qpa-plugins fcitx5-frontend-qt6 \
    libgl-dev libxkbcommon-dev \
    libssl-dev libxml2-dev libzip-dev libharfbuzz-dev libfontconfig-dev zlib1g-dev nlohmann-json3-dev libicu-dev libxlsxwriter-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    openssl python3 \
    poppler-utils qpdf ghostscript fonts-noto-cjk fonts-arphic-ukai fonts-arphic-uming
# SQLite's own library (the backup copies the database step by step), OLE2
# compound files for stored documents, LibreOffice, which converts .doc/.wps
# templates and edits documents inside the program, and GStreamer for the
# recording window (camera, microphone, overlay, H.264, AAC and Matroska).
$SUDO apt-get install -y -q --no-install-recommends \
    libsqlite3-dev libgsf-1-dev libreofficekit-dev libreoffice-writer-nogui \
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
    gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-alsa
# PostgreSQL, the shared database of an office: Qt's driver, and the server the tests start.
$SUDO apt-get install -y -q --no-install-recommends libqt6sql6-psql postgresql-15
# Fast compression of the PDF export's streams; the sRGB profile the PDF/A
# export embeds; mupdf's tools, with which the tests read back where the
# glyphs of the exported pages lie.
$SUDO apt-get install -y -q --no-install-recommends libdeflate-dev icc-profiles-free mupdf-tools
# Reading the text of a PDF page by page, to check printed pages against the database.
$SUDO apt-get install -y -q --no-install-recommends libpoppler-qt6-dev
# The typefaces shipped in the program's fonts folder (copied there by the build).
bash "$(dirname "$0")/fetch-fonts.sh" || echo "deps: the Fandol typefaces are not available; the program uses the system's fonts" >&2
# Reading aloud on the desktop: the speech service and a Chinese-capable voice.
# Not needed to build or test (the tests use a stand-in speech engine).
if [ "${1:-}" = "--desktop" ]; then
    $SUDO apt-get install -y -q --no-install-recommends qt6-speech-speechd-plugin speech-dispatcher-espeak-ng
fi
# Building the Debian package and unpacking it in its test (cpack -G DEB, dpkg-shlibdeps, dpkg -x; metadata
# checks; fc-match for the fonts it makes known).
$SUDO apt-get install -y -q --no-install-recommends dpkg-dev file binutils appstream desktop-file-utils lintian \
    fontconfig
# A virtual screen with a window manager: window tests that need real window management (xcb).
$SUDO apt-get install -y -q --no-install-recommends xvfb openbox
