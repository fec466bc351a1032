#include "subjects/recordingfiles.h"

#include "core/database.h"
#include "core/session.h"
#include "core/utilities.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <QSqlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace RecordingFiles {

namespace {

std::function<bool(const QString &)> &starter()
{
    static std::function<bool(const QString &)> s;
    return s;
}

} // namespace

bool list(const QSqlDatabase &db, const QString &transcriptNo, QList<Row> *out, QString *error)
{
    out->clear();
    QSqlQuery q(db);
    if (!Db::run(q, u"select id, KSSJ, JSSJ, LXWJ from THXX_LYLX where AJBH=? order by id desc"_s, {transcriptNo},
                 error))
        return false;
    while (q.next()) {
        Row row;
        row.id = q.value(0).toLongLong();
        row.start = q.value(1).toString();
        row.end = q.value(2).toString();
        row.file = q.value(3).toString();
        out->append(row);
    }
    return true;
}

bool unenteredRecordings(const QSqlDatabase &db, const QString &programFolder, const RecordingNameParts &parts,
                         const QString &transcriptNo, QList<RecordingRow> *out, QString *error)
{
    out->clear();
    const QDir dir(recordingFolder(programFolder));
    const QFileInfoList files = dir.entryInfoList({u"*"_s + recordingExtension()}, QDir::Files, QDir::Name);
    QList<std::pair<QDateTime, QFileInfo>> found;
    for (const QFileInfo &f : files) {
        QDateTime at;
        if (isRecordingOf(f.fileName(), parts, &at))
            found.append({at, f});
    }
    if (found.isEmpty())
        return true;
    QSqlQuery q(db);
    if (!Db::run(q, u"select LXWJ from THXX_LYLX"_s, {}, error))
        return false;
    QSet<QString> entered;
    while (q.next())
        entered.insert(QFileInfo(QDir::fromNativeSeparators(q.value(0).toString())).fileName());
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[at, f] : found) {
        if (entered.contains(f.fileName()))
            continue;
        out->append({transcriptNo, parts.transcriptName.trimmed(), recordingTimeText(at),
                     recordingTimeText(qMax(at, f.lastModified())), QDir::toNativeSeparators(f.absoluteFilePath())});
    }
    return true;
}

QString absoluteFile(const QString &programFolder, const QString &file)
{
    if (file.isEmpty())
        return {};
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath(file));
}

BurnProgram checkBurnProgram(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return BurnProgram::NotSet;
    const QFileInfo info(p);
    if (!info.exists())
        return BurnProgram::Missing;
    if (!info.isFile() || !info.isExecutable())
        return BurnProgram::NotExecutable;
    return BurnProgram::Ready;
}

bool startBurnProgram(const QString &path)
{
    if (starter())
        return starter()(path);
    return QProcess::startDetached(path, {});
}

void setBurnProgramStarter(std::function<bool(const QString &)> s)
{
    starter() = std::move(s);
}

bool saveBurnProgram(Session &session, const QString &path, QString *error)
{
    const QString value = path.trimmed();
    if (!writeIni(session.paths.unitInfoFile(), u"UnitInfo"_s, u"KPWZ"_s, value, error))
        return false;
    session.unit.discBurnProgram = value;
    return true;
}

} // namespace RecordingFiles
