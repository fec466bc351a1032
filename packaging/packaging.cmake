# Installation (GNU layout) and the Debian package built from it by
# `cpack -G DEB` (target `package`).
#
# The installed program finds its shipped data and typefaces in
# <prefix>/share/qindral beside <prefix>/bin, and keeps its program folder in
# the user's data folder (~/.local/share/qindral) unless one is named.
include(GNUInstallDirs)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
    message(FATAL_ERROR "The program looks for its data in ../share/qindral beside its bin folder: "
                        "keep CMAKE_INSTALL_BINDIR=bin and CMAKE_INSTALL_DATADIR=share")
endif()

set(QINDRAL_APP_ID org.qindral.Qindral)
# The PNG icons are drawn from icons/qindral.svg by icons/make-pngs.sh.
set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS qindral qindral-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The PDF reader the programs load when they read a PDF back (bin/../lib/qindral).
install(TARGETS qindral_pdfreader LIBRARY DESTINATION lib/qindral)
install(DIRECTORY dist/ DESTINATION ${CMAKE_INSTALL_DATADIR}/qindral/dist)
# The fontconfig rules that map the official typeface names (仿宋_GB2312,
# 方正小标宋简体 ...) to the shipped faces lie in the fonts folder: the program
# loads them at start. An installed copy makes the folder and its rules part
# of the system's configuration, so that a LibreOffice started from the
# desktop draws an export with the same faces: conf.avail/65-qindral-fonts.conf,
# linked from conf.d (/etc/fonts/conf.d for the prefix /usr).
configure_file(${packaging_dir}/fontconfig/qindral-fonts.conf ${QINDRAL_FONTS_DIR}/qindral-fonts.conf COPYONLY)
install(DIRECTORY ${QINDRAL_FONTS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/qindral/fonts)
install(CODE [[
    set(fonts "${CMAKE_INSTALL_PREFIX}/share/qindral/fonts")
    set(avail "${CMAKE_INSTALL_PREFIX}/share/fontconfig/conf.avail/65-qindral-fonts.conf")
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(confd "/etc/fonts/conf.d")
    else()
        set(confd "${CMAKE_INSTALL_PREFIX}/etc/fonts/conf.d")
    endif()
    message(STATUS "Installing: $ENV{DESTDIR}${avail}")
    file(WRITE "$ENV{DESTDIR}${avail}"
        "<?xml version='1.0'?>\n<!DOCTYPE fontconfig SYSTEM 'urn:fontconfig:fonts.dtd'>\n"
        "<!-- Qindral: its typefaces and the official names that map to them. -->\n<fontconfig>\n"
        "  <include ignore_missing='yes'>${fonts}/qindral-fonts.conf</include>\n"
        "  <dir>${fonts}</dir>\n</fontconfig>\n")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${confd}")
    message(STATUS "Installing: $ENV{DESTDIR}${confd}/65-qindral-fonts.conf")
    file(CREATE_LINK "${avail}" "$ENV{DESTDIR}${confd}/65-qindral-fonts.conf" SYMBOLIC)
]])
install(FILES ${packaging_dir}/${QINDRAL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_dir}/${QINDRAL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/icons/qindral.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN ITEMS 16 24 32 48 64 128 256)
    install(FILES ${packaging_dir}/icons/qindral-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME qindral.png)
endforeach()

# Debian's policy files: the machine-readable copyright (the program's licence
# and the Fandol faces') and the package's changelog, compressed as policy asks.
# The date follows SOURCE_DATE_EPOCH where it is set.
string(TIMESTAMP QINDRAL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${packaging_dir}/changelog.Debian.in ${CMAKE_BINARY_DIR}/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/changelog.Debian
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${packaging_dir}/copyright ${CMAKE_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qindral)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qindral)
set(CPACK_PACKAGE_VENDOR "Qindral developers")
set(CPACK_PACKAGE_CONTACT "Qindral developers <developers@qindral.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transcripts of talks and interrogations (笔录制作系统)")
# The long description in lines of at most 80 characters, as Debian's tools show it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Qindral is the desktop program with which the staff of a discipline-inspection\n"
    "office write, lay out, print and keep the transcripts of talks and\n"
    "interrogations, with the persons register, official documents, law and case\n"
    "libraries, recordings, users and backups around them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first packaging of each version: a Debian revision, so the package is not native.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link are found by dpkg-shlibdeps; what
# is loaded at run time is named here: the SQLite driver and the platform
# plugins of Qt, Qt's Chinese translations and a Chinese font for the windows
# (the shipped Fandol faces draw the transcripts).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk | fonts-arphic-uming")
# Chinese input, LibreOffice for .doc/.wps templates and documents edited
# inside the program, GStreamer's elements for the recording window, and the
# speech service with a Chinese-capable voice for reading aloud.
# The faces that stand in for characters the shipped ones lack (a Ming face,
# Noto CJK, DejaVu for symbols) are recommended with the rest.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk, fonts-arphic-uming, fonts-dejavu-core, fcitx5-frontend-qt6, libreoffice-writer-nogui, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, \
gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-alsa, \
qt6-speech-speechd-plugin, speech-dispatcher-espeak-ng")
# Qt's PostgreSQL driver, for an office that keeps one shared database on its
# server, and its client tools (pg_dump, pg_restore) for the backups of it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql, postgresql-client")
include(CPack)
