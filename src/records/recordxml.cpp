#include "records/recordxml.h"

#include "core/utilities.h"
#include "records/recordfields.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlwriter.h>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace RecordXml {

namespace {

const xmlChar *xc(const QByteArray &utf8)
{
    return reinterpret_cast<const xmlChar *>(utf8.constData());
}

QString fromXml(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

QString errorText(const xmlError *e)
{
    if (!e || !e->message)
        return u"未知错误"_s;
    QString text = QString::fromUtf8(e->message).trimmed();
    if (e->line > 0)
        text = u"第%1行：%2"_s.arg(e->line).arg(text);
    return text;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

struct DocFree
{
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
struct CtxtFree
{
    void operator()(xmlParserCtxt *c) const { xmlFreeParserCtxt(c); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// What the parser met that the record may not hold.
struct Guard
{
    bool doctype = false;
    bool entity = false;
};

// Any document type declaration stops the parser at once, before an entity
// of it is declared or used.
void onInternalSubset(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    static_cast<Guard *>(ctxt->_private)->doctype = true;
    xmlStopParser(ctxt);
}

void onEntityDecl(void *ctx, const xmlChar *, int, const xmlChar *, const xmlChar *, xmlChar *)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    static_cast<Guard *>(ctxt->_private)->entity = true;
    xmlStopParser(ctxt);
}

// A record declared in GB2312 or GBK is read as GB18030, which holds both:
// Windows installations write GBK characters under the name GB2312.
const char *encodingOverride(const QByteArray &bytes)
{
    static const QRegularExpression declared(u"^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']*)[\"']"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = declared.match(QString::fromLatin1(bytes.left(200)));
    if (!m.hasMatch())
        return nullptr;
    const QString name = m.captured(1).toLower();
    if (name == u"gb2312"_s || name == u"gbk"_s || name == u"cp936"_s || name == u"gb18030"_s)
        return "GB18030";
    return nullptr;
}

DocPtr parse(const QByteArray &bytes, QString *error)
{
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        setError(error, u"无法建立XML解析器"_s);
        return {};
    }
    Guard guard;
    ctxt->_private = &guard;
    ctxt->sax->internalSubset = onInternalSubset;
    ctxt->sax->entityDecl = onEntityDecl;
    const char *encoding = encodingOverride(bytes);
    // No network, no DTD loading, no entity substitution, no messages on stderr.
    // The size is bounded by the caller (kMaxRecordBytes), so the parser's own
    // limit of a text node may go.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
    if (encoding)
        options |= XML_PARSE_IGNORE_ENC;
    DocPtr doc(xmlCtxtReadMemory(ctxt.get(), bytes.constData(), int(bytes.size()), nullptr, encoding, options));
    if (guard.doctype || guard.entity) {
        setError(error, u"记录文件含有文档类型定义（DTD）或实体声明，出于安全原因不予读取"_s);
        return {};
    }
    if (!doc || !ctxt->wellFormed) {
        setError(error, u"记录文件不是有效的XML：%1"_s.arg(errorText(xmlCtxtGetLastError(ctxt.get()))));
        return {};
    }
    if (doc->intSubset || doc->extSubset) {
        setError(error, u"记录文件含有文档类型定义（DTD），出于安全原因不予读取"_s);
        return {};
    }
    return doc;
}

void collectError(void *list, xmlErrorPtr e)
{
    auto *errors = static_cast<QStringList *>(list);
    if (errors->isEmpty())
        errors->append(errorText(e));
}

bool validate(xmlDoc *doc, const QString &schemaFile, QString *error)
{
    QFile f(schemaFile);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, u"无法读取记录格式文件 %1：%2"_s.arg(schemaFile, f.errorString()));
        return false;
    }
    const QByteArray xsd = f.readAll();
    QStringList errors;
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewMemParserCtxt(xsd.constData(), int(xsd.size()));
    xmlSchemaSetParserStructuredErrors(pc, collectError, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!schema) {
        setError(error, u"记录格式文件 %1 无效：%2"_s.arg(schemaFile, errors.value(0)));
        return false;
    }
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vc, collectError, &errors);
    const int result = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlSchemaFree(schema);
    if (result != 0) {
        setError(error, u"记录文件不符合记录格式：%1"_s.arg(errors.value(0, u"未知错误"_s)));
        return false;
    }
    return true;
}

} // namespace

QByteArray write(const Transcript &transcript, QString *error)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = buffer ? xmlNewTextWriterMemory(buffer, 0) : nullptr;
    if (!w) {
        if (buffer)
            xmlBufferFree(buffer);
        setError(error, u"无法建立XML文档"_s);
        return {};
    }
    bool ok = xmlTextWriterSetIndent(w, 1) >= 0 && xmlTextWriterSetIndentString(w, xc("  ")) >= 0 &&
              xmlTextWriterStartDocument(w, "1.0", "GB2312", nullptr) >= 0 &&
              xmlTextWriterStartElement(w, xc("Record")) >= 0;
    for (const TranscriptFields::Field &f : TranscriptFields::all()) {
        if (!ok || !RecordFields::isExchanged(f))
            continue;
        const QByteArray name = f.element.toUtf8();
        // A character XML cannot carry would make the record unreadable everywhere.
        const QByteArray value = withoutControlCharacters(RecordFields::value(f, transcript), true).toUtf8();
        ok = xmlTextWriterStartElement(w, xc(name)) >= 0 &&
             (value.isEmpty() || xmlTextWriterWriteString(w, xc(value)) >= 0) && xmlTextWriterEndElement(w) >= 0;
    }
    ok = ok && xmlTextWriterEndElement(w) >= 0 && xmlTextWriterEndDocument(w) >= 0;
    xmlFreeTextWriter(w);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    if (!ok)
        setError(error, u"无法写出XML记录"_s);
    return bytes;
}

QString tooLargeReason(qint64 bytes)
{
    if (bytes <= kMaxRecordBytes)
        return {};
    const auto mb = [](qint64 n) { return QString::number(double(n) / (1024 * 1024), 'f', 1); };
    return u"文件太大（%1 MB）：能读入的笔录记录最大为 %2 MB"_s.arg(mb(bytes), mb(kMaxRecordBytes));
}

std::optional<Transcript> read(const QByteArray &bytes, const ReadOptions &options, QString *error)
{
    if (bytes.isEmpty()) {
        setError(error, u"记录文件是空的"_s);
        return std::nullopt;
    }
    if (const QString reason = tooLargeReason(bytes.size()); !reason.isEmpty()) {
        setError(error, reason);
        return std::nullopt;
    }
    const DocPtr doc = parse(bytes, error);
    if (!doc)
        return std::nullopt;
    if (!options.schemaFile.isEmpty() && !validate(doc.get(), options.schemaFile, error))
        return std::nullopt;
    const xmlNode *root = xmlDocGetRootElement(doc.get());
    if (!root || fromXml(root->name) != u"Record"_s) {
        setError(error, u"记录文件的根元素不是 Record"_s);
        return std::nullopt;
    }
    // Element name -> text; a later element of the same field replaces an earlier one.
    QMap<const TranscriptFields::Field *, QString> values;
    for (const xmlNode *n = root->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        const TranscriptFields::Field *f = TranscriptFields::byElement(fromXml(n->name));
        if (!f)
            continue;
        xmlChar *content = xmlNodeGetContent(n);
        QString text = fromXml(content);
        xmlFree(content);
        // Line breaks written as they are (not as "&#13;") reach here as LF
        // alone, since XML reads every line end as LF: the body's lines are
        // separated by CR LF again.
        if (f->kind == TranscriptFields::Kind::Body && !text.contains(u'\r'))
            text.replace(u'\n', u"\r\n"_s);
        values[f] = text;
    }
    Transcript t;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!RecordFields::setValue(*it.key(), t, it.value(), error))
            return std::nullopt;
    }
    return t;
}

} // namespace RecordXml
