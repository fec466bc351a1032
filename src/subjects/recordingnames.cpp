#include "subjects/recordingnames.h"

#include "core/database.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QString safePart(QString text)
{
    text = text.trimmed();
    text.replace(u'/', u'_');
    text.replace(u'\\', u'_');
    text.remove(QChar(u'\0'));
    return text;
}

} // namespace

QString recordingFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(u"视频照片"_s);
}

QString recordingTimeStamp(const QDateTime &at)
{
    return at.toString(u"yyyyMMddHHmmss"_s);
}

QString recordingTimeText(const QDateTime &at)
{
    return at.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString recordingFilePath(const QString &programFolder, int camera, RecordingKind kind, const RecordingNameParts &parts,
                          const QDateTime &at)
{
    const bool video = kind == RecordingKind::Video;
    const QString name = u"视频"_s + QString::number(camera) + u'_' + safePart(parts.transcriptName) + u'(' +
                         safePart(parts.subjectName) + u')' + u'第' + safePart(parts.talkCount) +
                         (video ? u"次谈话录像"_s : u"次谈话照片"_s) + recordingTimeStamp(at) +
                         (video ? recordingExtension() : u".jpg"_s);
    return QDir(recordingFolder(programFolder)).filePath(name);
}

bool insertRecording(const QSqlDatabase &db, const RecordingRow &row, QString *error)
{
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    return Db::exec(tx.database(), u"insert into THXX_LYLX(AJBH,AJMC,KSSJ,JSSJ,LXWJ) values(?,?,?,?,?)"_s,
                    {row.transcriptNo, row.transcriptName, row.start, row.end, row.file}, error) &&
           tx.commit(error);
}
