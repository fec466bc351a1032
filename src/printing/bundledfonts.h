#pragma once

#include <QString>
#include <QStringList>

// The typefaces shipped in the program's fonts folder. They are loaded into
// the application's font database at start; the PDF writer reads the files
// they came from, which the system's font configuration does not know.
namespace Printing {

// The fonts folder: beside the program, in its installed share folder, or
// the build's. Empty when there is none.
QString bundledFontsDir(const QString &executableDir);

// Loads every font file of the fonts folder (once per process) and makes the
// Chinese names of the shipped faces (宋体, 仿宋 ...) draw with them on
// screen. Answers the families loaded by this call or an earlier one.
QStringList loadBundledFonts(const QString &executableDir);

// How many times fonts were loaded: choices of typeface made before a
// change of this number are made again.
int bundledFontLoads();

// The files loaded for a family (case-insensitive), in the order loaded.
QStringList bundledFontFiles(const QString &family);

} // namespace Printing
