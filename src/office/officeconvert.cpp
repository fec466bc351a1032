#include "office/officeconvert.h"

#include "office/docxpackage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace OfficeConvert {

QString findProgram(const Options &options)
{
    if (!options.program.isEmpty())
        return QFileInfo(options.program).isExecutable() ? options.program
                                                         : QStandardPaths::findExecutable(options.program);
    for (const QString &name : {u"soffice"_s, u"libreoffice"_s})
        if (QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
            return found;
    return {};
}

namespace {

// A Word 97 file is an OLE2 compound file.
bool isCompoundFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray::fromHex("D0CF11E0A1B11AE1");
}

bool isWordPackage(const QString &path)
{
    DocxPackage package;
    return package.read(path).isEmpty() && package.part(u"word/document.xml"_s);
}

// Runs LibreOffice headless to convert source into format ("docx" or "doc")
// at target; the result is checked to be a file of that format.
QString convert(const QString &source, const QString &target, const QString &format, const Options &options)
{
    const QString program = findProgram(options);
    if (program.isEmpty())
        return u"未安装LibreOffice，无法转换文件格式"_s;
    if (!QFileInfo(source).isFile())
        return u"文件不存在!"_s;
    QTemporaryDir work;
    if (!work.isValid())
        return u"无法建立临时文件夹"_s;
    const QString profile = work.filePath(u"profile"_s);
    const QString outDir = work.filePath(u"out"_s);
    QDir().mkpath(outDir);
    // The source is copied under a plain name: LibreOffice names its output after it.
    const QString input = work.filePath(u"source."_s + QFileInfo(source).suffix().toLower());
    if (!QFile::copy(source, input))
        return u"无法读取文件：%1"_s.arg(QDir::toNativeSeparators(source));

    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(program, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile).toString(), u"--headless"_s,
                           u"--norestore"_s, u"--convert-to"_s, format, u"--outdir"_s, outDir, input});
    if (!office.waitForStarted(10000))
        return u"LibreOffice无法启动：%1"_s.arg(office.errorString());
    if (!office.waitForFinished(options.timeoutMs)) {
        office.kill();
        office.waitForFinished(5000);
        return u"LibreOffice转换超时"_s;
    }
    const QString output = QDir(outDir).filePath(u"source."_s + format);
    const bool sound = format == u"doc"_s ? isCompoundFile(output) : isWordPackage(output);
    if (office.exitStatus() != QProcess::NormalExit || !QFile::exists(output) || !sound) {
        const QString said = QString::fromLocal8Bit(office.readAll()).trimmed();
        return u"LibreOffice未能转换文件"_s + (said.isEmpty() ? QString() : u"（"_s + said + u"）"_s);
    }
    QFile::remove(target);
    if (!QFile::copy(output, target))
        return u"无法写入文件：%1"_s.arg(QDir::toNativeSeparators(target));
    return {};
}

} // namespace

QString toDocx(const QString &source, const QString &target, const Options &options)
{
    return convert(source, target, u"docx"_s, options);
}

QString toDoc(const QString &source, const QString &target, const Options &options)
{
    return convert(source, target, u"doc"_s, options);
}

QString cachedDocx(const QString &source, const QString &cacheFolder, QString *error, const Options &options)
{
    const QFileInfo info(source);
    if (info.suffix().compare(u"docx"_s, Qt::CaseInsensitive) == 0)
        return source;
    const QByteArray key = (info.absoluteFilePath() + u'|' + QString::number(info.size()) + u'|' +
                            QString::number(info.lastModified().toMSecsSinceEpoch()))
                               .toUtf8();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
    QDir().mkpath(cacheFolder);
    const QString target = QDir(cacheFolder).filePath(name + u".docx"_s);
    if (QFile::exists(target))
        return target;
    const QString partial = target + u".part"_s;
    if (QString why = toDocx(source, partial, options); !why.isEmpty()) {
        QFile::remove(partial);
        if (error)
            *error = why;
        return {};
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        if (error)
            *error = u"无法写入文件：%1"_s.arg(QDir::toNativeSeparators(target));
        return {};
    }
    return target;
}

} // namespace OfficeConvert
