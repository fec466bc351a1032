#include "authoring/recoverystore.h"

#include "core/gbkcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace RecoveryStore {

QString filePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("temp/笔录恢复.json"));
}

bool write(const QString &path, const RecoverySnapshot &s, QString *error)
{
    QJsonObject fields;
    for (auto it = s.fields.cbegin(); it != s.fields.cend(); ++it)
        fields.insert(it.key(), it.value());
    QJsonObject o;
    o.insert(QStringLiteral("writtenAt"), s.writtenAt.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("transcriptId"), s.transcriptId);
    o.insert(QStringLiteral("editorMode"), editorModeText(s.mode));
    o.insert(QStringLiteral("transcriptNo"), s.transcriptNo);
    o.insert(QStringLiteral("contentEncrypted"), s.contentEncrypted);
    o.insert(QStringLiteral("cipherText"), s.cipherText);
    o.insert(QStringLiteral("lockCheck"), s.lockCheck);
    o.insert(QStringLiteral("fields"), fields);
    o.insert(QStringLiteral("body"), s.body);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return gbk::writeFileAtomically(path, QJsonDocument(o).toJson(QJsonDocument::Compact), error);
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
    RecoverySnapshot s;
    s.writtenAt = QDateTime::fromString(o.value(QStringLiteral("writtenAt")).toString(), Qt::ISODateWithMs);
    s.transcriptId = o.value(QStringLiteral("transcriptId")).toString();
    s.mode = editorModeFromText(o.value(QStringLiteral("editorMode")).toString());
    s.transcriptNo = o.value(QStringLiteral("transcriptNo")).toString();
    s.contentEncrypted = o.value(QStringLiteral("contentEncrypted")).toInt();
    s.cipherText = o.value(QStringLiteral("cipherText")).toString();
    s.lockCheck = o.value(QStringLiteral("lockCheck")).toString();
    const QJsonObject fields = o.value(QStringLiteral("fields")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        s.fields.insert(it.key(), it.value().toString());
    s.body = o.value(QStringLiteral("body")).toString();
    return s;
}

bool remove(const QString &path)
{
    return !QFile::exists(path) || QFile::remove(path);
}

QString setAside(const QString &path, const QDateTime &now)
{
    const QFileInfo fi(path);
    const QString target = fi.absoluteDir().filePath(
        fi.completeBaseName() + u'-' + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".json"));
    QFile::remove(target);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace RecoveryStore
