#include "recordreader.h"

#include "core/gbkcodec.h"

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

bool readRecordXml(const QByteArray &bytes, TranscriptValues &v, QString *error)
{
    // The declaration names the encoding; the text is decoded here and the
    // reader gets it without the encoding attribute.
    const QByteArray head = bytes.left(200).toLower();
    QString text = (head.contains("gb2312") || head.contains("gbk") || head.contains("gb18030"))
                       ? gbk::decode(bytes)
                       : decodeGbkOrUtf8(bytes);
    static const QRegularExpression encodingAttr(QStringLiteral("(<\\?xml[^?]*?)\\s+encoding\\s*=\\s*[\"'][^\"']*[\"']"));
    text.replace(encodingAttr, QStringLiteral("\\1"));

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
    auto f = [&fields](const char16_t *k) { return fields.value(QString::fromUtf16(k)); };
    v.ajmc = f(u"AJMC");
    v.kind = f(u"THLB").trimmed();
    v.thcs = f(u"THCS").trimmed();
    v.start = parseDateTime(f(u"THKSSJ"));
    v.end = parseDateTime(f(u"THJSSJ"));
    v.thdd = f(u"THDD");
    v.thr_xm = f(u"THR_XM");
    v.thr_zjhm = f(u"THR_ZJHM");
    v.thr_dw = f(u"THR_DW");
    v.thr_zw = f(u"THR_ZW");
    v.thr1_xm = f(u"THR1_XM");
    v.thr1_zjhm = f(u"THR1_ZJHM");
    v.thr1_dw = f(u"THR1_DW");
    v.thr1_zw = f(u"THR1_ZW");
    v.jlr_xm = f(u"JLR_XM");
    v.jlr_zjhm = f(u"JLR_ZJHM");
    v.jlr_dw = f(u"JLR_DW");
    v.jlr_zw = f(u"JLR_ZW");
    v.thdx_xm = f(u"THDX_XM");
    v.thdx_cym = f(u"THDX_CYM");
    v.thdx_xb = f(u"THDX_XB");
    v.thdx_xl = f(u"THDX_XL");
    v.thdx_csrq = parseDate(f(u"THDX_CSRQ"));
    v.thdx_nl = f(u"THDX_NL");
    v.thdx_mz = f(u"THDX_MZ");
    v.thdx_zzmm = f(u"THDX_ZZMM");
    v.thdx_jg = f(u"THDX_JG");
    v.thdx_sfzh = f(u"THDX_SFZM");
    v.thdx_zw = f(u"THDX_ZW");
    v.thdx_gzdw = f(u"THDX_GZDW");
    v.thdx_zj = f(u"THDX_ZJ");
    v.thdx_rdsj = parseDate(f(u"THDX_RDSJ"));
    v.thdx_gzsj = parseDate(f(u"THDX_GZSJ"));
    v.thdx_gzll = f(u"THDX_GZLL");
    v.thdx_jtzz = f(u"THDX_JTZZ");
    v.thdx_lxfs = f(u"THDX_LXFS");
    v.thdx_rddb = f(u"THDX_RDDB");
    v.body = f(u"THNR");
    return true;
}
