#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// How an installed face draws Chinese in the windows' small texts.
enum class FaceKind {
    NoChinese,   // no Chinese glyphs (a Latin face, or a name fontconfig only aliases)
    PoorChinese, // Chinese, but as bitmap strikes or in a brush (Kai) hand
    GoodChinese, // a scalable plain face fit for captions and buttons
};

// The families the windows draw in, best first: the desktop's own face first
// when it draws Chinese well; otherwise its faces for Latin text, followed by
// the installed plain Chinese faces in the order the program prefers them. A
// poor Chinese face of the desktop comes after the good ones, so that none of
// its glyphs is drawn while a good face has them.
QStringList interfaceFamilies(const QStringList &desktop, const std::function<FaceKind(const QString &)> &kindOf);

// The Chinese faces of interfaceFamilies that are not the desktop's own.
QStringList interfaceChineseFallbacks(const QStringList &desktop,
                                      const std::function<FaceKind(const QString &)> &kindOf);

// What the font database says of an installed family.
FaceKind installedFaceKind(const QString &family);

// Makes the application font draw Chinese in a plain scalable face: the
// desktop's font with the Chinese faces of interfaceFamilies, and those faces
// as the fallback of a font that names the desktop's family by itself.
void installInterfaceFont();
