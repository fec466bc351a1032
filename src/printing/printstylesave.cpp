#include "printing/printstylesave.h"

#include "core/gbkcodec.h"
#include "core/inifile.h"
#include "core/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

int roundAway(double v)
{
    return int(std::lround(v));
}

// Files replaced together or not at all. Every new content is first written in
// full to a temporary file beside its target (flushed, checked and synced), so
// that a full disk or any other write failure shows before a target is
// touched; then the temporaries replace the targets, in the order added. A
// failed rename puts back the targets already replaced.
class FileSet
{
public:
    void add(const QString &path, const QByteArray &bytes) { m_files.append({path, bytes}); }

    bool commit(QString *error)
    {
        for (File &f : m_files) {
            if (!readOld(f, error) || !writeTemporary(f, error)) {
                removeTemporaries(0);
                return false;
            }
        }
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            File &f = m_files[i];
            if (::rename(QFile::encodeName(f.temporary).constData(), QFile::encodeName(f.path).constData()) != 0) {
                const QString reason = QString::fromLocal8Bit(std::strerror(errno));
                removeTemporaries(i);
                putBack(i);
                return fail(f.path, reason, error);
            }
            f.temporary.clear();
        }
        syncFolders();
        return true;
    }

private:
    struct File
    {
        QString path;
        QByteArray bytes;
        QString temporary = {};
        bool existed = false;
        QByteArray old = {};
    };

    static bool fail(const QString &path, const QString &reason, QString *error)
    {
        if (error)
            *error = QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }

    // The old content, to put back should a later file fail to be replaced.
    static bool readOld(File &f, QString *error)
    {
        f.existed = QFileInfo(f.path).isFile();
        if (!f.existed)
            return true;
        QFile old(f.path);
        if (!old.open(QIODevice::ReadOnly))
            return fail(f.path, old.errorString(), error);
        f.old = old.readAll();
        return true;
    }

    static bool writeTemporary(File &f, QString *error)
    {
        const QFileInfo info(f.path);
        if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath()))
            return fail(f.path, QStringLiteral("无法创建文件夹 ") + info.absolutePath(), error);
        QTemporaryFile temp(info.absoluteFilePath() + QStringLiteral(".XXXXXX"));
        temp.setAutoRemove(false);
        if (!temp.open())
            return fail(f.path, temp.errorString(), error);
        f.temporary = temp.fileName();
        if (temp.write(f.bytes) != f.bytes.size() || !temp.flush() || temp.error() != QFileDevice::NoError)
            return fail(f.path, temp.errorString(), error);
        if (::fsync(temp.handle()) != 0)
            return fail(f.path, QString::fromLocal8Bit(std::strerror(errno)), error);
        // The new file keeps the modes of the one it replaces.
        const QFileDevice::Permissions modes = f.existed ? QFile::permissions(f.path)
                                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (!temp.setPermissions(modes))
            return fail(f.path, temp.errorString(), error);
        temp.close();
        return true;
    }

    void removeTemporaries(qsizetype from)
    {
        for (qsizetype i = from; i < m_files.size(); ++i) {
            if (!m_files[i].temporary.isEmpty())
                QFile::remove(m_files[i].temporary);
            m_files[i].temporary.clear();
        }
    }

    // The targets before index `failed` were replaced: their old content (or
    // their absence) comes back.
    void putBack(qsizetype failed)
    {
        for (qsizetype i = 0; i < failed; ++i) {
            const File &f = m_files[i];
            if (f.existed)
                Gbk::writeFileAtomically(f.path, f.old);
            else
                QFile::remove(f.path);
        }
    }

    // The renames are durable only once their folders are written out.
    void syncFolders() const
    {
        QStringList folders;
        for (const File &f : m_files) {
            const QString folder = QFileInfo(f.path).absolutePath();
            if (folders.contains(folder))
                continue;
            folders << folder;
            const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
    }

    QList<File> m_files;
};

bool stage(FileSet &files, const IniDocument &doc, const QString &path, QString *error)
{
    QByteArray bytes;
    if (!doc.bytesForSave(path, &bytes, error))
        return false;
    files.add(path, bytes);
    return true;
}

// Texts trimmed, empty positions "0", the margins and the derived page size.
void normaliseForSave(PrintStyle &style)
{
    for (const auto &k : printStyleKeys()) {
        QString &v = style.*k.field;
        v = v.trimmed();
        if (isPositionKey(k) && v.isEmpty())
            v = QStringLiteral("0");
    }
    style.leftMarginCm = styleNumber(style.leftmargin, 0);
    style.rightMarginCm = styleNumber(style.rightmargin, 0);
    style.topMarginCm = styleNumber(style.topmargin, 0);
    style.bottomMarginCm = styleNumber(style.bottommargin, 0);
    style.pagewidth = QString::number(pageWidthForMargins(style.leftMarginCm, style.rightMarginCm));
    style.pageheight = QStringLiteral("854");
}

bool stageScope(const QString &programFolder, const PrintStyle &style, FileSet &files, QString *error)
{
    const QString unitFile = QDir(programFolder).filePath(QStringLiteral("sys/dwsz.ini"));
    IniDocument unit = IniDocument::load(unitFile);
    unit.setValue(QStringLiteral("UnitInfo"), QStringLiteral("print_ys"), style.print_ys);
    return stage(files, unit, unitFile, error);
}

bool stageMainFile(const QString &programFolder, const QString &suffix, const PrintStyle &style, FileSet &files,
                   QString *error)
{
    const QString mainFile = styleFilePath(programFolder, suffix);
    IniDocument doc = IniDocument::load(mainFile);
    for (const auto &k : printStyleKeys()) {
        const QString section =
            k.field == &PrintStyle::thnr_hs ? QString::fromUtf16(StyleSection::Other) : QString::fromUtf16(k.section);
        doc.setValue(section, QString::fromUtf16(k.key), style.*k.field);
    }
    return stage(files, doc, mainFile, error);
}

bool stageParticularsList(const QString &programFolder, const QString &suffix, const QList<ParticularsItem> &items,
                          const QList<bool> &shown, FileSet &files, QString *error)
{
    const QString listFile = styleFilePath(programFolder, suffix, QStringLiteral("_gdnr"));
    IniDocument list = IniDocument::load(listFile);
    const QString listSection = QString::fromUtf16(StyleSection::ParticularsList);
    list.removeSection(listSection);
    for (int i = 0; i < items.size(); ++i)
        list.setValue(listSection, QString::number(i), rebuildParticularsItem(items[i], i < shown.size() && shown[i]));
    return stage(files, list, listFile, error);
}

// A kind's signature lines start as those of the common style: without the
// file the kind would print no signature lines at all.
bool stageSignatureCopy(const QString &programFolder, const QString &suffix, FileSet &files, QString *error)
{
    const QString signatureFile = styleFilePath(programFolder, suffix, QStringLiteral("_thnrqm"));
    const QString commonSignatureFile = styleFilePath(programFolder, {}, QStringLiteral("_thnrqm"));
    if (suffix.isEmpty() || QFileInfo::exists(signatureFile) || !QFileInfo::exists(commonSignatureFile))
        return true;
    QFile common(commonSignatureFile);
    if (!common.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取文件“%1”：%2")
                         .arg(QDir::toNativeSeparators(commonSignatureFile), common.errorString());
        return false;
    }
    files.add(signatureFile, common.readAll());
    return true;
}

} // namespace

int pageWidthForMargins(double leftCm, double rightCm)
{
    return roundAway(793.7013) - roundAway(leftCm * 37.7953) - roundAway(rightCm * 37.7953);
}

int marginFault(const QString &left, const QString &right, const QString &top, const QString &bottom, QString *message)
{
    const QString values[] = {left, right, top, bottom};
    const char16_t *names[] = {u"左", u"右", u"上", u"下"};
    for (int i = 0; i < 4; ++i) {
        const QString t = values[i].trimmed();
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (t.isEmpty() || t == u"0" || !ok || v == 0) {
            if (message)
                *message = QStringLiteral("页边距'") + QString::fromUtf16(names[i]) +
                           QStringLiteral("'不能为空，不能为0，请确认！");
            return i;
        }
    }
    return -1;
}

bool isPositionKey(const PrintStyleKey &key)
{
    const QString k = QString::fromUtf16(key.key);
    return key.type == StyleValueType::Integer && (k.endsWith(u"_left") || k.endsWith(u"_top") || k.endsWith(u"_jj"));
}

bool savePrintStyle(const QString &programFolder, PrintStyle &style, bool perKind, const QList<ParticularsItem> &items,
                    const QList<bool> &shown, QString *error)
{
    PrintStyle next = style;
    next.print_ys = perKind ? QStringLiteral("1") : QStringLiteral("0");
    const QString suffix = perKind && isPlainFileName(next.kind.trimmed()) ? u'_' + next.kind.trimmed() : QString();
    normaliseForSave(next);

    // The files are staged in the order they are put in place: the kind's
    // files before the scope switch of dwsz.ini that makes them count.
    FileSet files;
    if (!stageSignatureCopy(programFolder, suffix, files, error) ||
        !stageParticularsList(programFolder, suffix, items, shown, files, error) ||
        !stageMainFile(programFolder, suffix, next, files, error) || !stageScope(programFolder, next, files, error))
        return false;
    if (!files.commit(error))
        return false;

    next.suffix = suffix;
    if (next.gdnr_align == u"自动编排")
        next.gdnr_top = QStringLiteral("85");
    style = next;
    return true;
}

PrintStyle styleAsPlaced(PrintStyle style, const PageCompose::Placement &placed)
{
    using P = PrintStyle;
    const auto put = [&style](const PageCompose::PlacedPosition &at, QString P::*left, QString P::*top) {
        if (at.left)
            style.*left = QString::number(*at.left);
        if (at.top)
            style.*top = QString::number(*at.top);
    };
    // clang-format off
    put(placed.unitName,       &P::dwmc_left,        &P::dwmc_top);
    put(placed.secondUnitName, &P::dwmc1_left,       &P::dwmc1_top);
    put(placed.title,          &P::blmc_left,        &P::blmc_top);
    put(placed.talkCount,      &P::thcs_left,        &P::thcs_top);
    put(placed.particulars,    &P::gdnr_left,        &P::gdnr_top);
    put(placed.header,         &P::header_left,      &P::header_top);
    put(placed.footSignature,  &P::footer_blqm_left, &P::footer_blqm_top);
    put(placed.pageNumbers,    &P::footer_ym_left,   &P::footer_ym_top);
    // clang-format on
    if (placed.firstPageRows)
        style.gdnr_blsy_hs = QString::number(*placed.firstPageRows);
    return style;
}

bool restoreFactoryStyle(const QString &programFolder, PrintStyle &style, QStringList *particulars)
{
    const QString factory = QDir(programFolder).filePath(QStringLiteral("sys/dysz_mr.ini"));
    if (!QFileInfo::exists(factory))
        return false;
    readPrintStyleFile(factory, style, true);
    if (particulars) {
        particulars->clear();
        const IniDocument list =
            IniDocument::load(QDir(programFolder).filePath(QStringLiteral("sys/dysz_gdnr_mr.ini")));
        for (const auto &e : list.entries(QString::fromUtf16(StyleSection::ParticularsList)))
            *particulars << e.second;
    }
    return true;
}
