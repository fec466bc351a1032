#pragma once

#include <QByteArray>
#include <QString>

// The official typefaces for the word processor: the fonts folder shipped
// with the program and its rules file (which maps 仿宋, 仿宋_GB2312, 宋体, 黑体,
// 楷体, 方正小标宋简体 and their Windows names to the Fandol faces) made known to
// fontconfig, in this process (and so to the embedded LibreOffice) and in
// the LibreOffice processes it starts.
namespace OfficeFonts {

// The rules file in the fonts folder.
QString rulesFileName();

// A fontconfig configuration that loads baseConfig (the system's), then the
// fonts folder and its rules.
QByteArray configText(const QString &baseConfig, const QString &fontsDir);

// Writes that configuration, over the system's configuration in force, to file
// (atomically; a file that holds that text already is left as it is).
bool writeConfig(const QString &file, const QString &fontsDir, QString *error);

// Done once at start, before the word processor is loaded: adds the fonts
// folder's faces (those fontconfig does not know by their file yet) and its
// rules to the process's fontconfig configuration, and writes the
// configuration for child processes into configFolder (empty: the user's
// cache folder) and names it in FONTCONFIG_FILE, which they inherit. False
// with the reason when the folder or its rules could not be registered.
bool registerFonts(const QString &fontsDir, const QString &configFolder, QString *error);

} // namespace OfficeFonts
