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

namespace Printing {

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

// Adds a bold face with its weight class set to bold. The file is mapped
// copy-on-write rather than read: only the page changed is copied, and the
// font database reads the rest from the file as it needs it. The mapping
// lives as long as the process, as the font database keeps the data.
int addBoldFont(const QString &path)
{
    // The file object is never closed, so that the mapping stays.
    auto *keep = new QFile(path);
    const qint64 size = keep->open(QIODevice::ReadOnly) ? keep->size() : 0;
    uchar *mapped = size > 0 ? keep->map(0, size, QFileDevice::MapPrivateOption) : nullptr;
    if (!mapped) {
        QByteArray data = keep->isOpen() ? keep->readAll() : QByteArray();
        delete keep;
        if (data.isEmpty())
            return -1;
        FontTables::setWeightClass(data, 700);
        return QFontDatabase::addApplicationFontFromData(data);
    }
    const QByteArrayView view(reinterpret_cast<const char *>(mapped), size);
    if (const auto os2 = FontTables::tableLocation(view, "OS/2");
        os2 && os2->second >= 6 && qint64(os2->first) + 6 <= size) {
        mapped[os2->first + 4] = uchar((700 >> 8) & 0xff);
        mapped[os2->first + 5] = uchar(700 & 0xff);
    }
    return QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size)));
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
    if (const auto os2 = FontTables::tableLocation(directory, "OS/2"); os2 && file.seek(os2->first))
        bold = FontTables::boldWithLighterWeight(file.read(std::min<quint32>(os2->second, 128)));
    int id = -1;
    if (bold) {
        file.close();
        id = addBoldFont(path);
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

} // namespace Printing
