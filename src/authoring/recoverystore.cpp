#include "authoring/recoverystore.h"

#include "core/gbkcodec.h"
#include "core/transcriptfields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RecoveryStore {

namespace {

// The form of the copy; older copies (widget names as keys) have none.
constexpr int kFormat = 2;

// A file name part that any user number and id can take.
QString namePart(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex());
}

QString userPrefix(const QString &userNo)
{
    return u"u"_s + namePart(userNo) + u'-';
}

QJsonObject transcriptToJson(const Transcript &t)
{
    using TranscriptFields::Kind;
    QJsonObject fields;
    for (const TranscriptFields::Field &f : TranscriptFields::all()) {
        switch (f.kind) {
        case Kind::Text:
            fields.insert(f.column, f.value<QString>(t));
            break;
        case Kind::Date:
            fields.insert(f.column, f.value<QDate>(t).toString(Qt::ISODate));
            break;
        case Kind::OptionalDate: {
            const auto &d = f.value<std::optional<QDate>>(t);
            fields.insert(f.column, d ? QJsonValue(d->toString(Qt::ISODate)) : QJsonValue());
            break;
        }
        case Kind::DateTime:
            fields.insert(f.column, f.value<QDateTime>(t).toString(Qt::ISODate));
            break;
        case Kind::Body:
            fields.insert(f.column, QJsonArray::fromStringList(f.value<QStringList>(t)));
            break;
        case Kind::Flag:
            fields.insert(f.column, f.value<bool>(t));
            break;
        }
    }
    QJsonObject o;
    o.insert(u"id"_s, t.rowId);
    o.insert(u"cipherText"_s, t.cipherText);
    o.insert(u"fields"_s, fields);
    return o;
}

Transcript transcriptFromJson(const QJsonObject &o)
{
    using TranscriptFields::Kind;
    Transcript t;
    const QJsonObject fields = o.value(u"fields"_s).toObject();
    for (const TranscriptFields::Field &f : TranscriptFields::all()) {
        const QJsonValue v = fields.value(f.column);
        switch (f.kind) {
        case Kind::Text:
            f.value<QString>(t) = v.toString();
            break;
        case Kind::Date:
            f.value<QDate>(t) = QDate::fromString(v.toString(), Qt::ISODate);
            break;
        case Kind::OptionalDate: {
            const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
            f.value<std::optional<QDate>>(t) = d.isValid() ? std::optional<QDate>(d) : std::nullopt;
            break;
        }
        case Kind::DateTime:
            f.value<QDateTime>(t) = QDateTime::fromString(v.toString(), Qt::ISODate);
            break;
        case Kind::Body: {
            QStringList lines;
            for (const QJsonValue &line : v.toArray())
                lines << line.toString();
            f.value<QStringList>(t) = lines;
            break;
        }
        case Kind::Flag:
            f.value<bool>(t) = v.toBool();
            break;
        }
    }
    t.rowId = o.value(u"id"_s).toString();
    t.cipherText = o.value(u"cipherText"_s).toString();
    return t;
}

} // namespace

QString folder(const QString &programFolder)
{
    return QDir(programFolder).filePath(u"temp/笔录恢复"_s);
}

QString transcriptKey(EditorRequest::Mode mode, const QString &openedId, const QString &rowId)
{
    if (!rowId.trimmed().isEmpty())
        return u"row-"_s + namePart(rowId.trimmed());
    if (mode == EditorRequest::Mode::Correct && !openedId.trimmed().isEmpty())
        return u"row-"_s + namePart(openedId.trimmed());
    if (mode == EditorRequest::Mode::ReAsk && !openedId.trimmed().isEmpty())
        return u"followup-"_s + namePart(openedId.trimmed());
    return u"new"_s;
}

QString filePath(const QString &programFolder, const QString &userNo, const QString &transcriptKey)
{
    return QDir(folder(programFolder)).filePath(userPrefix(userNo) + transcriptKey + u".json"_s);
}

QString legacyFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(u"temp/笔录恢复.json"_s);
}

bool write(const QString &path, const RecoverySnapshot &s, QString *error)
{
    QJsonObject o;
    o.insert(u"format"_s, kFormat);
    o.insert(u"writtenAt"_s, s.writtenAt.toString(Qt::ISODateWithMs));
    o.insert(u"userNo"_s, s.userNo);
    o.insert(u"openedId"_s, s.openedId);
    o.insert(u"editorMode"_s, editorModeText(s.mode));
    o.insert(u"countEditable"_s, s.countEditable);
    o.insert(u"transcript"_s, transcriptToJson(s.transcript));
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = u"无法创建文件夹："_s + QDir::toNativeSeparators(dir);
        return false;
    }
    // What was typed stays the writer's.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Gbk::writeFileAtomically(path, QJsonDocument(o).toJson(QJsonDocument::Compact), error);
}

std::optional<RecoverySnapshot> read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(u"format"_s).toInt() != kFormat)
        return std::nullopt;
    RecoverySnapshot s;
    s.writtenAt = QDateTime::fromString(o.value(u"writtenAt"_s).toString(), Qt::ISODateWithMs);
    s.userNo = o.value(u"userNo"_s).toString();
    s.openedId = o.value(u"openedId"_s).toString();
    s.mode = editorModeFromText(o.value(u"editorMode"_s).toString());
    s.countEditable = o.value(u"countEditable"_s).toBool(true);
    s.transcript = transcriptFromJson(o.value(u"transcript"_s).toObject());
    return s;
}

QList<Stored> copiesOf(const QString &programFolder, const QString &userNo)
{
    QList<Stored> out;
    const QDir dir(folder(programFolder));
    const QStringList names = dir.entryList({userPrefix(userNo) + u"*.json"_s}, QDir::Files);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        auto s = read(path);
        // The name says whose copy it is, and so must the copy itself.
        if (s && s->userNo == userNo)
            out.append({path, *s});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Stored &a, const Stored &b) { return a.snapshot.writtenAt > b.snapshot.writtenAt; });
    return out;
}

bool remove(const QString &path)
{
    return path.isEmpty() || !QFile::exists(path) || QFile::remove(path);
}

QString setAside(const QString &path, const QDateTime &now)
{
    const QFileInfo fi(path);
    // Out of the folder of copies that are offered, into its 未恢复 folder.
    QDir aside(fi.absoluteDir().filePath(u"未恢复"_s));
    if (!aside.mkpath(u"."_s))
        return {};
    const QString target =
        aside.filePath(fi.completeBaseName() + u'-' + now.toString(u"yyyyMMddHHmmss"_s) + u".json"_s);
    QFile::remove(target);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace RecoveryStore
