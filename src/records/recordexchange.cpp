#include "records/recordexchange.h"

#include "authoring/transcriptnumber.h"
#include "core/database.h"
#include "core/transcriptfields.h"
#include "records/recordfields.h"
#include "records/recordjson.h"
#include "records/recordxml.h"
#include "records/transferfile.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace RecordExchange {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QVariant columnValue(const TranscriptFields::Field &f, const Transcript &t)
{
    using TranscriptFields::Kind;
    switch (f.kind) {
    case Kind::Text: {
        // An empty value is empty text, not NULL.
        const QString &v = f.value<QString>(t);
        return v.isNull() ? QString(u""_s) : v;
    }
    case Kind::Date:
        return Db::toDbDate(f.value<QDate>(t));
    case Kind::OptionalDate: {
        const std::optional<QDate> &d = f.value<std::optional<QDate>>(t);
        return d ? Db::toDbDate(*d) : Db::toDbDate(QDate());
    }
    case Kind::DateTime:
        return Db::toDbDateTime(f.value<QDateTime>(t));
    case Kind::Body:
        return t.bodyText();
    case Kind::Flag:
        return f.value<bool>(t) ? 1 : 0;
    }
    return {};
}

} // namespace

std::optional<Format> formatFromName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == u"xml"_s)
        return Format::Xml;
    if (n == u"json"_s)
        return Format::Json;
    if (n == u"bl"_s)
        return Format::Transfer;
    return std::nullopt;
}

std::optional<QByteArray> exportBytes(const Transcript &t, Format format, const QByteArray &key, QString *error)
{
    if (t.enciphered) {
        setError(error, u"笔录已加密，请先解密后再导出！"_s);
        return std::nullopt;
    }
    if (format == Format::Json)
        return RecordJson::write(t);
    QByteArray xml = RecordXml::write(t, error);
    if (xml.isEmpty())
        return std::nullopt;
    if (format == Format::Xml)
        return xml;
    QByteArray file = TransferFile::encipher(xml, key, error);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

QString transferFileSizeProblem(qint64 fileBytes)
{
    if (fileBytes <= TransferFile::kMaxFileBytes)
        return {};
    const auto mb = [](qint64 n) { return QString::number(double(n) / (1024 * 1024), 'f', 1); };
    return u"笔录文件太大（%1 MB）：能导入的笔录文件最大为 %2 MB"_s.arg(mb(fileBytes), mb(RecordXml::kMaxRecordBytes));
}

std::optional<Transcript> readTransferFile(const QByteArray &file, const QByteArray &key, const QString &schemaFile,
                                           QString *error)
{
    if (const QString problem = transferFileSizeProblem(file.size()); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    const std::optional<QByteArray> plain = TransferFile::decipher(file, key, error);
    if (!plain)
        return std::nullopt;
    return RecordXml::read(*plain, {schemaFile}, error);
}

ImportOutcome importTransferFile(QSqlDatabase db, const QByteArray &file, const ImportRequest &request)
{
    ImportOutcome out;
    std::optional<Transcript> t = readTransferFile(file, request.key, request.schemaFile, &out.error);
    if (!t)
        return out;
    TranscriptFields::cleanTexts(*t);
    Transaction tx(db);
    if (!tx.isActive()) {
        out.error = Db::failureReason(tx.error());
        return out;
    }
    const QString number = TranscriptNumber::allocate(db, QString(), request.today, &out.error);
    if (number.isEmpty()) {
        out.error = Db::failureReason(out.error);
        return out;
    }
    QStringList columns{u"ajbh"_s};
    QVariantList values{number};
    for (const TranscriptFields::Field &f : TranscriptFields::all()) {
        if (!RecordFields::isExchanged(f) || f.column == u"ajbh"_s)
            continue;
        columns << f.column;
        values << columnValue(f, *t);
    }
    columns << u"thdx_gj"_s << u"cuserno"_s << u"sfjm"_s;
    values << QString(u""_s) << request.loginUserNo << 0;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    const QString sql = u"insert into thxx ("_s + columns.join(u',') + u") values ("_s + marks.join(u',') + u')';
    QSqlQuery q(db);
    if (!Db::run(q, sql, values, &out.error) || !tx.commit(&out.error)) {
        out.error = Db::failureReason(out.error);
        return out;
    }
    out.ok = true;
    out.id = q.lastInsertId().toString();
    out.transcriptNo = number;
    return out;
}

} // namespace RecordExchange
