#include "office/officefonts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <fontconfig/fontconfig.h>

using namespace Qt::StringLiterals;

namespace OfficeFonts {

namespace {

QByteArray escaped(const QString &path)
{
    return path.toUtf8().replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

// The configuration file fontconfig reads when nothing else is said.
QString systemConfig()
{
    FcChar8 *name = FcConfigFilename(nullptr);
    const QString file = name ? QFile::decodeName(reinterpret_cast<const char *>(name)) : QString();
    FcStrFree(name);
    return file.isEmpty() ? u"/etc/fonts/fonts.conf"_s : file;
}

// The font files fontconfig of this process already knows by their path: those
// the program's font database loaded from their files, and those of the
// folders the configuration in force names.
QSet<QByteArray> knownFiles(FcConfig *config)
{
    QSet<QByteArray> files;
    for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
        const FcFontSet *fonts = FcConfigGetFonts(config, set);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8 *file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files.insert(QByteArray(reinterpret_cast<const char *>(file)));
        }
    }
    return files;
}

} // namespace

QString rulesFileName()
{
    return u"qindral-fonts.conf"_s;
}

QByteArray configText(const QString &baseConfig, const QString &fontsDir)
{
    const QString dir = QDir(fontsDir).absolutePath();
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
           "  <include ignore_missing=\"yes\">" +
           escaped(baseConfig) + "</include>\n  <include ignore_missing=\"yes\">" +
           escaped(QDir(dir).filePath(rulesFileName())) + "</include>\n  <dir>" + escaped(dir) +
           "</dir>\n</fontconfig>\n";
}

bool writeConfig(const QString &file, const QString &fontsDir, QString *error)
{
    QString base = systemConfig();
    // A configuration written by this program names the system's already.
    if (QFileInfo(base).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        base = u"/etc/fonts/fonts.conf"_s;
    const QByteArray text = configText(base, fontsDir);
    // Every start writes the same text: a file that holds it already is left
    // alone (no write, no flush to disk, the same inode).
    if (QFile current(file);
        current.open(QIODevice::ReadOnly) && current.size() == text.size() && current.readAll() == text)
        return true;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        if (error)
            *error = u"无法写入字体配置文件 %1：%2"_s.arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    return true;
}

bool registerFonts(const QString &fontsDir, const QString &configFolder, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (fontsDir.isEmpty() || !QFileInfo(fontsDir).isDir())
        return fail(u"程序的字体文件夹不存在"_s);
    const QString rules = QDir(fontsDir).filePath(rulesFileName());
    // The children's configuration names the system's as this process found
    // it; one per fonts folder, as installed and built copies may run side by side.
    const QString folder =
        configFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/qindral/fontconfig"_s
            : configFolder;
    const QByteArray key = QCryptographicHash::hash(QDir(fontsDir).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    const QString childConfig =
        QDir(folder).filePath(u"fonts-"_s + QString::fromLatin1(key.toHex().left(12)) + u".conf"_s);
    const bool written = writeConfig(childConfig, fontsDir, error);

    FcConfig *config = FcConfigGetCurrent();
    // The rules first: those applied when the folder is scanned give the bold
    // faces their weight.
    if (QFileInfo(rules).isFile() &&
        !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8 *>(QFile::encodeName(rules).constData()), FcFalse))
        return fail(u"字体配置文件 %1 无法读取"_s.arg(QDir::toNativeSeparators(rules)));
    // Each face once: the files the process knows already (loaded by the
    // font database, or through an inherited configuration) are not added a
    // second time. The bold faces the font database holds as corrected copies
    // in memory are added from their files, which the word processor opens.
    const QSet<QByteArray> known = knownFiles(config);
    const QDir dir(fontsDir);
    for (const QString &name : dir.entryList({u"*.otf"_s, u"*.ttf"_s, u"*.ttc"_s}, QDir::Files, QDir::Name)) {
        const QByteArray path = QFile::encodeName(dir.absoluteFilePath(name));
        if (!known.contains(path) &&
            !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(path.constData())))
            return fail(u"字体文件 %1 无法登记"_s.arg(QDir::toNativeSeparators(QFile::decodeName(path))));
    }
    if (written)
        qputenv("FONTCONFIG_FILE", QFile::encodeName(childConfig));
    return written;
}

} // namespace OfficeFonts
