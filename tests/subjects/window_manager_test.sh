#!/bin/bash
# The recording window's compact mode under a real window manager: the
# window tests of the recording window's geometry run on the X11 platform in
# a virtual screen (Xvfb) with openbox managing the windows. Skipped (77)
# where Xvfb or openbox is not installed.
set -u
test_binary="$1"
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "Xvfb or openbox missing: skipped"; exit 77; }

display=""
for n in $(seq 140 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "no free display"; exit 1; }

Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
DISPLAY="$display" openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# Under AddressSanitizer: libxkbcommon-x11, which the X11 platform loads,
# hands strndup() names that are not terminated within their buffer; the
# strict string check would stop there, outside the program.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$test_binary" --gtest_filter='RecordingWindowTest.Minimise*'
