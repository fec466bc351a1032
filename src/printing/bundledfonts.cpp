#include "printing/bundledfonts.h"

#include "printing/fonttables.h"
#include "printing/pagepainter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <algorithm>

namespace printing {

namespace {

struct Loaded
{
    QMutex mutex;
    QStringList dirs;                  // folders loaded
    QStringList families;              // in the order loaded
    QHash<QString, QStringList> files; // by lower-case family
    int loads = 0;
};

Loaded &loaded()
{
    static Loaded l;
    return l;
}

// Adds one font file to the application's fonts; answers its families. A
// face that is bold by its style bits but declares a regular weight (so do
// the Fandol bold faces) is added with the weight it has, from memory, so that
// the bold face is found for bold text and not for regular text.
QStringList addFontFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray directory = file.read(12 + 16 * 64);
    bool bold = false;
    if (const auto os2 = fonttables::tableLocation(directory, "OS/2"); os2 && file.seek(os2->first))
        bold = fonttables::boldWithLighterWeight(file.read(std::min<quint32>(os2->second, 128)));
    int id = -1;
    if (bold && file.seek(0)) {
        QByteArray data = file.readAll();
        fonttables::setWeightClass(data, 700);
        id = QFontDatabase::addApplicationFontFromData(data);
    } else {
        file.close();
        id = QFontDatabase::addApplicationFont(path);
    }
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

} // namespace

QString bundledFontsDir(const QString &executableDir)
{
    const QStringList candidates = {
        executableDir + QStringLiteral("/fonts"),
        executableDir + QStringLiteral("/../share/qindral/fonts"),
        QStringLiteral(QINDRAL_FONTS_DIR),
    };
    for (const QString &c : candidates) {
        const QDir dir(c);
        if (!dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files).isEmpty())
            return dir.absolutePath();
    }
    return {};
}

QStringList loadBundledFonts(const QString &executableDir)
{
    Loaded &l = loaded();
    const QString dirPath = bundledFontsDir(executableDir);
    {
        QMutexLocker lock(&l.mutex);
        if (dirPath.isEmpty() || l.dirs.contains(dirPath))
            return l.families;
        l.dirs << dirPath;
    }
    const QDir dir(dirPath);
    const QStringList names =
        dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    QList<QPair<QString, QStringList>> added;
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        added.append({path, addFontFile(path)});
    }
    {
        QMutexLocker lock(&l.mutex);
        for (const auto &[path, families] : added) {
            for (const QString &family : families) {
                l.files[family.toLower()] << path;
                if (!l.families.contains(family))
                    l.families << family;
            }
        }
        ++l.loads;
    }
    // On screen the Chinese names draw with the same typefaces as on paper
    // when no font of that name is installed.
    for (const QString &alias : chineseFaceNames()) {
        QStringList typefaces = fontCandidates(alias);
        typefaces.removeAll(alias);
        QFont::insertSubstitutions(alias, typefaces);
    }
    QMutexLocker lock(&l.mutex);
    return l.families;
}

int bundledFontLoads()
{
    Loaded &l = loaded();
    QMutexLocker lock(&l.mutex);
    return l.loads;
}

QStringList bundledFontFiles(const QString &family)
{
    Loaded &l = loaded();
    QMutexLocker lock(&l.mutex);
    return l.files.value(family.toLower());
}

} // namespace printing
