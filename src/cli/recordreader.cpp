#include "recordreader.h"

#include "core/gbkcodec.h"
#include "core/transcriptfields.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

QString decodeGbkOrUtf8(const QByteArray &bytes)
{
    if (Gbk::hasUtf8Bom(bytes))
        return Gbk::decode(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Gbk::decode(bytes);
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

const QRegularExpression &encodingAttribute()
{
    static const QRegularExpression attr(QStringLiteral("(<\\?xml[^?]*?)\\s+encoding\\s*=\\s*[\"'][^\"']*[\"']"));
    return attr;
}

// The text without the encoding attribute of its declaration; only the
// declaration at the start is looked at, not the whole body.
QString withoutEncoding(QString text)
{
    if (const qsizetype end = text.left(400).indexOf(u"?>"); end >= 0) {
        QString declaration = text.left(end + 2);
        declaration.replace(encodingAttribute(), QStringLiteral("\\1"));
        text.replace(0, end + 2, declaration);
    }
    return text;
}

QByteArray withoutEncoding(QByteArray utf8)
{
    if (const qsizetype end = utf8.left(400).indexOf("?>"); end >= 0)
        utf8.replace(0, end + 2, withoutEncoding(QString::fromUtf8(utf8.left(end + 2))).toUtf8());
    return utf8;
}

} // namespace

bool readRecordXml(const QByteArray &bytes, Transcript &t, QString *error)
{
    // The declaration names the encoding; the text is decoded here and the
    // reader gets it without the encoding attribute. UTF-8 goes to the reader
    // as it is, without a decoded copy.
    const QByteArray head = bytes.left(200).toLower();
    const bool gbkDeclared = head.contains("gb2312") || head.contains("gbk") || head.contains("gb18030");
    QXmlStreamReader xml;
    if (!gbkDeclared && !Gbk::hasUtf8Bom(bytes) && bytes.isValidUtf8())
        xml.addData(withoutEncoding(bytes));
    else
        xml.addData(withoutEncoding(gbkDeclared ? Gbk::decode(bytes) : decodeGbkOrUtf8(bytes)));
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
