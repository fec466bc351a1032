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

int utf8Bytes(const QString &text)
{
    return int(text.toUtf8().size());
}

// The longest start of text that takes at most bytes bytes, cut between
// characters.
QString leftBytes(const QString &text, int bytes)
{
    QString out;
    int used = 0;
    for (int i = 0; i < text.size();) {
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int add = utf8Bytes(text.mid(i, len));
        if (used + add > bytes)
            break;
        out += text.mid(i, len);
        used += add;
        i += len;
    }
    return out;
}

constexpr int kTimeStampLength = 14;

QString kindWord(RecordingKind kind)
{
    return kind == RecordingKind::Video ? u"次谈话录像"_s : u"次谈话照片"_s;
}

QString kindExtension(RecordingKind kind)
{
    return kind == RecordingKind::Video ? recordingExtension() : u".jpg"_s;
}

// The file name up to its time stamp.
QString namePrefix(int camera, RecordingKind kind, const RecordingNameParts &parts)
{
    const QString head = u"视频"_s + QString::number(camera) + u'_';
    QString name = safePart(parts.transcriptName);
    QString subject = safePart(parts.subjectName);
    const QString tail = u')' + (u'第' + safePart(parts.talkCount)) + kindWord(kind);
    const int fixed = utf8Bytes(head + u'(' + tail) + kTimeStampLength + utf8Bytes(kindExtension(kind));
    const int budget = qMax(0, kMaxFileNameBytes - fixed);
    if (utf8Bytes(name) + utf8Bytes(subject) > budget) {
        // The title gives way first; the subject keeps at least half.
        name = leftBytes(name, qMax(budget - utf8Bytes(subject), budget / 2));
        subject = leftBytes(subject, budget - utf8Bytes(name));
    }
    return head + name + u'(' + subject + tail;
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
    const QString name = namePrefix(camera, kind, parts) + recordingTimeStamp(at) + kindExtension(kind);
    return QDir(recordingFolder(programFolder)).filePath(name);
}

bool isRecordingOf(const QString &fileName, const RecordingNameParts &parts, QDateTime *at)
{
    const QString extension = recordingExtension();
    for (int camera = 1; camera <= 2; ++camera) {
        const QString prefix = namePrefix(camera, RecordingKind::Video, parts);
        if (fileName.size() != prefix.size() + kTimeStampLength + extension.size() || !fileName.startsWith(prefix) ||
            !fileName.endsWith(extension))
            continue;
        const QString stamp = fileName.mid(prefix.size(), kTimeStampLength);
        const QDateTime time = QDateTime::fromString(stamp, u"yyyyMMddHHmmss"_s);
        if (!time.isValid())
            continue;
        if (at)
            *at = time;
        return true;
    }
    return false;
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
