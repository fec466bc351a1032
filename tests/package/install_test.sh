#!/usr/bin/env bash
# Builds the Debian package from the built programs (cpack), unpacks it into
# a throw-away root (dpkg -x) and starts the installed program there under
# the offscreen platform with a fresh home: its program folder must be seeded
# in the user's data folder and its login window must come up.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
debs=("$work"/out/qindral_*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single qindral_*.deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

# Control fields: the libraries found by dpkg-shlibdeps and the run-time
# packages named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
for p in libqt6widgets6 libqt6sql6 libc6 libssl3 libsqlite3-0 libpoppler-qt6-3 libqt6sql6-sqlite qt6-qpa-plugins \
    qt6-translations-l10n fonts-noto-cjk; do
    grep -qE "(^|[ ,|])$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
for p in fcitx5-frontend-qt6 libreoffice-writer-nogui gstreamer1.0-plugins-ugly; do
    grep -qE "(^|[ ,])$p( |,|$)" <<<"$recommends" || fail "Recommends lacks $p: $recommends"
done
[ "$(dpkg-deb -f "$deb" Suggests)" = "libqt6sql6-psql, postgresql-client" ] ||
    fail "Suggests lacks the PostgreSQL driver or its client tools: $(dpkg-deb -f "$deb" Suggests)"

root="$work/root"
dpkg -x "$deb" "$root"

# Debian's package checker finds no error (warnings are listed, not fatal).
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
    grep -E '^W: ' "$work/lintian.log" || true
    if grep -qE '^E: ' "$work/lintian.log"; then
        grep -E '^E: ' "$work/lintian.log" >&2
        fail "lintian reports errors"
    fi
else
    fail "lintian is not installed"
fi
for f in usr/bin/qindral usr/bin/qindral-cli \
    usr/share/doc/qindral/copyright usr/share/doc/qindral/changelog.Debian.gz \
    usr/share/qindral/dist/sys/zdxx.ini usr/share/qindral/dist/help.txt \
    usr/share/applications/org.qindral.Qindral.desktop usr/share/metainfo/org.qindral.Qindral.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/qindral.svg; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done
for size in 16 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/qindral.png"
    if [ -f "$png" ]; then
        file "$png" | grep -q "$size x $size" || fail "$png is not $size x $size: $(file -b "$png")"
    else
        fail "the package lacks the ${size}x${size} icon"
    fi
done
desktop="$root/usr/share/applications/org.qindral.Qindral.desktop"
grep -qx 'Name=笔录制作系统' "$desktop" && grep -qx 'Name\[zh_CN\]=笔录制作系统' "$desktop" ||
    fail "the desktop entry has no Chinese name"
grep -qx 'Categories=Office;' "$desktop" || fail "the desktop entry is not in Office"
grep -qx 'Icon=qindral' "$desktop" || fail "the desktop entry names another icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/org.qindral.Qindral.metainfo.xml" >"$work/as.log" 2>&1 ||
        { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
fi
# The installed programs load the system's libraries only.
if readelf -d "$root/usr/bin/qindral" "$root/usr/bin/qindral-cli" | grep -E 'RPATH|RUNPATH'; then
    fail "an installed program carries a library search path"
fi

# The shipped typefaces and the official names that map to them are part of
# the system's font configuration: conf.d links the package's file, which
# names the fonts folder and its rules. Read in the unpacked tree (the paths
# of /usr/share/qindral taken there), fc-match gives the shipped faces.
avail=usr/share/fontconfig/conf.avail/65-qindral-fonts.conf
link="$root/etc/fonts/conf.d/65-qindral-fonts.conf"
[ -f "$root/$avail" ] || fail "the package lacks /$avail"
[ -L "$link" ] && [ "$(readlink "$link")" = "/$avail" ] || fail "/etc/fonts/conf.d does not link /$avail"
[ -f "$root/usr/share/qindral/fonts/qindral-fonts.conf" ] || fail "the package lacks the fonts folder's rules"
if ! command -v fc-match >/dev/null; then
    fail "fc-match is not installed"
elif ls "$root"/usr/share/qindral/fonts/Fandol*.otf >/dev/null 2>&1; then
    sed "s|/usr/share/qindral/|$root/usr/share/qindral/|g" "$root/$avail" >"$work/65-qindral-fonts.conf"
    cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <include>$work/65-qindral-fonts.conf</include>
  <cachedir>$work/fontconfig-cache</cachedir>
</fontconfig>
EOF
    while read -r name face; do
        got=$(FONTCONFIG_FILE="$work/fonts.conf" fc-match -f '%{file}' "$name")
        [ "$got" = "$root/usr/share/qindral/fonts/$face" ] || fail "fc-match $name gives $got, not the shipped $face"
    done <<'EOF'
仿宋_GB2312 FandolFang-Regular.otf
仿宋 FandolFang-Regular.otf
FangSong FandolFang-Regular.otf
宋体 FandolSong-Regular.otf
SimSun FandolSong-Regular.otf
黑体 FandolHei-Regular.otf
SimHei FandolHei-Regular.otf
楷体_GB2312 FandolKai-Regular.otf
KaiTi FandolKai-Regular.otf
方正小标宋简体 FandolSong-Bold.otf
小标宋 FandolSong-Bold.otf
EOF
else
    echo "the Fandol typefaces were not built in: the font mapping is not tried" >&2
fi

# First start of the installed program with a fresh home.
run() {
    env -u QINDRAL_HOME HOME="$work/home" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen \
        QT_LOGGING_RULES='qt.qpa.*=false' timeout 120 "$@"
}
mkdir -p "$work/home"
before=$(find "$root" | sort)
if ! (cd "$work" && QINDRAL_STARTUP_PROBE=1 run "$root/usr/bin/qindral") >"$work/start.log" 2>&1; then
    cat "$work/start.log" >&2
    fail "the installed program did not end properly"
fi
grep -qE '^login-shown-ms [0-9]+ visible 1$' "$work/start.log" ||
    { cat "$work/start.log" >&2; fail "the login window did not come up"; }
folder="$work/data/qindral"
for f in sys/zdxx.ini sys/dwsz.ini help.txt data/local.db; do
    [ -s "$folder/$f" ] || fail "the program folder $folder lacks $f"
done
cmp -s "$root/usr/share/qindral/dist/sys/zdxx.ini" "$folder/sys/zdxx.ini" ||
    fail "sys/zdxx.ini is not the installed copy"
[ "$(find "$root" | sort)" = "$before" ] || fail "the program wrote into its installation"

# Without XDG_DATA_HOME the folder is ~/.local/share/qindral; a named folder
# wins over it.
(cd "$work" && env -u XDG_DATA_HOME -u QINDRAL_HOME HOME="$work/home2" QT_QPA_PLATFORM=offscreen \
    timeout 60 "$root/usr/bin/qindral" --seed-only) || fail "--seed-only without XDG_DATA_HOME"
[ -s "$work/home2/.local/share/qindral/sys/zdxx.ini" ] || fail "~/.local/share/qindral was not seeded"
(cd "$work" && run "$root/usr/bin/qindral" --home "$work/named" --seed-only) || fail "--seed-only --home"
[ -s "$work/named/sys/zdxx.ini" ] || fail "the named program folder was not seeded"

# The installed command-line tool lays out a body with the seeded folder.
printf '问：你的姓名？\r\n答：张三。\r\n' >"$work/body.txt"
(cd "$work" && run "$root/usr/bin/qindral-cli" layout --home "$folder" "$work/body.txt") >"$work/cli.log" 2>&1 ||
    { cat "$work/cli.log" >&2; fail "the installed qindral-cli"; }
grep -q '张三' "$work/cli.log" && grep -qE '^contentLines=[0-9]+$' "$work/cli.log" ||
    { cat "$work/cli.log" >&2; fail "qindral-cli laid out nothing"; }

# Without --home it finds the seeded user folder as the program does: a
# transcript record becomes a PDF, and without that folder's print style it
# stops with the program's message.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Record><THLB>询问笔录</THLB><THCS>1</THCS><THDX_XM>张三</THDX_XM><THNR>问：你的姓名？\r\n答：张三。</THNR></Record>\n' >"$work/r.xml"
(cd "$work" && run "$root/usr/bin/qindral-cli" pdf --record "$work/r.xml" "$work/r.pdf") >"$work/cli-pdf.log" 2>&1 ||
    { cat "$work/cli-pdf.log" >&2; fail "the installed qindral-cli pdf without --home"; }
grep -qx 'pages=1' "$work/cli-pdf.log" && [ -s "$work/r.pdf" ] ||
    { cat "$work/cli-pdf.log" >&2; fail "qindral-cli pdf without --home made no PDF"; }
# The PDF reader is loaded only when a PDF is read back: the programs do not
# link it, and the installed tool finds it in lib/qindral to check the pages
# of the PDF it wrote.
needed=$(readelf -d "$root/usr/bin/qindral" "$root/usr/bin/qindral-cli")
if grep -q 'libpoppler' <<<"$needed"; then
    fail "the programs link the PDF reader's libraries"
fi
[ -f "$root/usr/lib/qindral/libqindral_pdfreader.so" ] || fail "the PDF reader library is not installed"
(cd "$work" && run "$root/usr/bin/qindral-cli" verify --home "$folder" "$work/r.pdf") >"$work/cli-verify.log" 2>&1 ||
    true # its code is no issued one: not every page is current
grep -q '第1页' "$work/cli-verify.log" ||
    { cat "$work/cli-verify.log" >&2; fail "the installed qindral-cli verify read no page of its PDF"; }
mv "$folder/sys/dysz.ini" "$work/dysz.ini"
if (cd "$work" && run "$root/usr/bin/qindral-cli" layout "$work/body.txt") >"$work/cli-nostyle.log" 2>&1; then
    fail "qindral-cli without --home did not use the user folder $folder"
fi
grep -q '打印参数设置文件不存在' "$work/cli-nostyle.log" ||
    { cat "$work/cli-nostyle.log" >&2; fail "qindral-cli without --home: another message"; }
mv "$work/dysz.ini" "$folder/sys/dysz.ini"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "the installed package starts and seeds its program folder"
