#include "recordreader.h"

#include "core/gbkcodec.h"
#include "core/transcriptfields.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

QString decodeGbkOrUtf8(const QByteArray &bytes)
{
    if (gbk::hasUtf8Bom(bytes))
        return gbk::decode(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return gbk::decode(bytes);
}

namespace {

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    for (const char16_t *f : {u"yyyy-MM-dd HH:mm:ss", u"yyyy-MM-dd HH:mm", u"yyyy-MM-ddTHH:mm:ss", u"yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromUtf16(f));
        if (d.isValid())
            return d;
    }
    return {};
}

QDate parseDate(const QString &text)
{
    return parseDateTime(text).date();
}

} // namespace

bool readRecordXml(const QByteArray &bytes, Transcript &t, QString *error)
{
    // The declaration names the encoding; the text is decoded here and the
    // reader gets it without the encoding attribute.
    const QByteArray head = bytes.left(200).toLower();
    QString text = (head.contains("gb2312") || head.contains("gbk") || head.contains("gb18030"))
                       ? gbk::decode(bytes)
                       : decodeGbkOrUtf8(bytes);
    static const QRegularExpression encodingAttr(
        QStringLiteral("(<\\?xml[^?]*?)\\s+encoding\\s*=\\s*[\"'][^\"']*[\"']"));
    // Only the declaration at the start is looked at, not the whole body.
    if (const qsizetype end = text.left(400).indexOf(u"?>"); end >= 0) {
        QString declaration = text.left(end + 2);
        declaration.replace(encodingAttr, QStringLiteral("\\1"));
        text.replace(0, end + 2, declaration);
    }

    QXmlStreamReader xml(text);
    QHash<QString, QString> fields;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (!sawRoot) {
            if (xml.name() != u"Record") {
                if (error)
                    *error = QStringLiteral("记录文件的根元素不是 Record");
                return false;
            }
            sawRoot = true;
            continue;
        }
        const QString name = xml.name().toString().toUpper();
        fields[name] = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    if (xml.hasError() || !sawRoot) {
        if (error)
            *error = QStringLiteral("记录文件不是有效的XML：") +
                     (xml.hasError() ? xml.errorString() + QStringLiteral("（第%1行）").arg(xml.lineNumber())
                                     : QStringLiteral("没有 Record 元素"));
        return false;
    }
    using TranscriptFields::Kind;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const TranscriptFields::Field *f = TranscriptFields::byElement(it.key());
        if (!f)
            continue;
        switch (f->kind) {
        case Kind::Text:
            f->value<QString>(t) = it.value();
            break;
        case Kind::Date:
            f->value<QDate>(t) = parseDate(it.value());
            break;
        case Kind::OptionalDate: {
            const QDate d = parseDate(it.value());
            f->value<std::optional<QDate>>(t) = d.isValid() ? std::optional<QDate>(d) : std::nullopt;
            break;
        }
        case Kind::DateTime:
            f->value<QDateTime>(t) = parseDateTime(it.value());
            break;
        case Kind::Body:
            t.setBodyText(it.value());
            break;
        case Kind::Flag:
            break;
        }
    }
    // The kind picks the print style and the count is printed as a number.
    t.category = t.category.trimmed();
    t.count = t.count.trimmed();
    return true;
}
