#include "office/docxdocument.h"

#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char *const kMainPart = "word/document.xml";

bool isWord(const xmlNode *node, const char *localName)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           xmlStrEqual(node->ns->href, BAD_CAST kWordNs) && xmlStrEqual(node->name, BAD_CAST localName);
}

xmlNode *firstChild(xmlNode *parent, const char *localName)
{
    for (xmlNode *c = parent ? parent->children : nullptr; c; c = c->next)
        if (isWord(c, localName))
            return c;
    return nullptr;
}

// Every w:p under node, in document order (paragraphs inside text boxes included).
void collectParagraphs(xmlNode *node, QList<xmlNode *> &out)
{
    for (xmlNode *c = node; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (isWord(c, "p"))
            out.append(c);
        collectParagraphs(c->children, out);
    }
}

// The w:t nodes of one paragraph, not descending into paragraphs nested in it.
void collectTexts(xmlNode *node, QList<xmlNode *> &out)
{
    for (xmlNode *c = node; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || isWord(c, "p"))
            continue;
        if (isWord(c, "t"))
            out.append(c);
        else
            collectTexts(c->children, out);
    }
}

QString nodeText(xmlNode *node)
{
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

// Characters XML 1.0 cannot hold (control characters, U+FFFE and U+FFFF) are left out.
QString xmlSafe(const QString &text)
{
    const auto allowed = [](QChar c) {
        return (c.unicode() >= 0x20 && c.unicode() < 0xfffe) || c == u'\t' || c == u'\n' || c == u'\r';
    };
    if (std::all_of(text.begin(), text.end(), allowed))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (allowed(c))
            out.append(c);
    return out;
}

void setNodeText(xmlNode *node, const QString &text)
{
    xmlNodeSetContent(node, nullptr);
    const QByteArray utf8 = xmlSafe(text).toUtf8();
    xmlNodeAddContentLen(node, BAD_CAST utf8.constData(), int(utf8.size()));
    xmlNodeSetSpacePreserve(node, 1);
}

QList<xmlNode *> paragraphsOf(xmlDocPtr doc)
{
    QList<xmlNode *> paragraphs;
    if (doc)
        collectParagraphs(xmlDocGetRootElement(doc), paragraphs);
    return paragraphs;
}

int replaceInParagraph(xmlNode *paragraph, const QString &needle, const QString &value)
{
    QList<xmlNode *> nodes;
    collectTexts(paragraph->children, nodes);
    if (nodes.isEmpty())
        return 0;
    QStringList texts;
    for (xmlNode *n : nodes)
        texts.append(nodeText(n));
    QList<bool> changed(nodes.size(), false);
    int count = 0;
    qsizetype from = 0;
    for (;;) {
        const QString joined = texts.join(QString());
        const qsizetype at = joined.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype end = at + needle.size();
        // The node holding the first character, and the one holding the last.
        qsizetype start = 0;
        qsizetype first = -1, firstStart = 0, last = -1, lastStart = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const qsizetype len = texts[i].size();
            if (first < 0 && len > 0 && at < start + len) {
                first = i;
                firstStart = start;
            }
            if (first >= 0 && len > 0 && end <= start + len) {
                last = i;
                lastStart = start;
                break;
            }
            start += len;
        }
        if (first == last) {
            texts[first] = texts[first].left(at - firstStart) + value + texts[first].mid(end - firstStart);
        } else {
            texts[first] = texts[first].left(at - firstStart) + value;
            for (qsizetype i = first + 1; i < last; ++i) {
                texts[i].clear();
                changed[i] = true;
            }
            texts[last] = texts[last].mid(end - lastStart);
            changed[last] = true;
        }
        changed[first] = true;
        ++count;
        from = at + value.size();
    }
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (changed[i])
            setNodeText(nodes[i], texts[i]);
    return count;
}

xmlNode *newWordNode(xmlNode *like, const char *localName)
{
    return xmlNewNode(like->ns, BAD_CAST localName);
}

// Puts a deep copy of node at the start of parent, its namespaces bound to
// those in scope there (no repeated declarations); one that is not in scope
// there is declared on the copy. Answers the copy.
xmlNode *copyInto(const xmlNode *node, xmlNode *parent)
{
    xmlNode *copy = nullptr;
    if (xmlDOMWrapCloneNode(nullptr, node->doc, const_cast<xmlNode *>(node), &copy, parent->doc, parent, 1, 0) != 0 ||
        !copy)
        copy = xmlDocCopyNode(const_cast<xmlNode *>(node), parent->doc, 1);
    if (parent->children)
        xmlAddPrevSibling(parent->children, copy);
    else
        xmlAddChild(parent, copy);
    xmlReconciliateNs(parent->doc, copy);
    return copy;
}

bool hasText(xmlNode *paragraph)
{
    QList<xmlNode *> nodes;
    collectTexts(paragraph->children, nodes);
    for (xmlNode *n : nodes)
        if (!nodeText(n).isEmpty())
            return true;
    return false;
}

// Appends a run with that format and text to paragraph.
void newRun(xmlNode *paragraph, const xmlNode *runFormat, const QString &text)
{
    xmlNode *run = newWordNode(paragraph, "r");
    xmlAddChild(paragraph, run);
    if (runFormat)
        copyInto(runFormat, run);
    xmlNode *t = newWordNode(paragraph, "t");
    xmlAddChild(run, t);
    setNodeText(t, text);
}

} // namespace

DocxDocument::DocxDocument()
{
    xmlInitParser();
}

DocxDocument::~DocxDocument()
{
    clear();
}

void DocxDocument::clear()
{
    m_bodyMark = nullptr;
    m_bodyXml.clear();
    for (Xml &x : m_xml)
        xmlFreeDoc(x.doc);
    m_xml.clear();
}

QString DocxDocument::load(const QString &path)
{
    clear();
    if (QString error = m_package.read(path); !error.isEmpty())
        return error;
    static const QRegularExpression edited(u"^word/(document|header\\d*|footer\\d*)\\.xml$"_s);
    for (const DocxPackage::Part &p : m_package.parts()) {
        if (!edited.match(p.name).hasMatch())
            continue;
        // No network, no DTD loading, no entity substitution.
        xmlDocPtr doc = xmlReadMemory(p.data.constData(), int(p.data.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc)
            return u"文档 %1 的 %2 不是有效的XML"_s.arg(path, p.name);
        if (doc->intSubset || doc->extSubset) {
            xmlFreeDoc(doc);
            return u"文档 %1 的 %2 含有文档类型定义，拒绝处理"_s.arg(path, p.name);
        }
        m_xml.append({p.name, doc});
    }
    if (!xml(QString::fromLatin1(kMainPart))) {
        clear();
        return u"文档 %1 不是Word文档（缺少 %2）"_s.arg(path, QString::fromLatin1(kMainPart));
    }
    return {};
}

QString DocxDocument::save(const QString &path)
{
    for (const Xml &x : m_xml) {
        xmlChar *mem = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(x.doc, &mem, &size, "UTF-8");
        if (!mem)
            return u"文档的 %1 无法生成"_s.arg(x.name);
        const QByteArrayView dump(reinterpret_cast<const char *>(mem), size);
        // The paragraphs appended as text go in at their mark.
        const bool withBody = m_bodyMark && m_bodyMark->doc == x.doc;
        const qsizetype at = withBody ? dump.indexOf(m_bodyMarkText) : -1;
        if (withBody && at < 0) {
            xmlFree(mem);
            return u"文档的 %1 无法生成"_s.arg(x.name);
        }
        QByteArray &data = m_package.part(x.name)->data;
        if (withBody) {
            data.clear();
            data.reserve(dump.size() + m_bodyXml.size());
            data.append(dump.first(at)).append(m_bodyXml).append(dump.sliced(at + m_bodyMarkText.size()));
        } else {
            data = dump.toByteArray();
        }
        xmlFree(mem);
    }
    return m_package.write(path);
}

const DocxDocument::Xml *DocxDocument::xml(const QString &name) const
{
    for (const Xml &x : m_xml)
        if (x.name == name)
            return &x;
    return nullptr;
}

QStringList DocxDocument::editedParts() const
{
    QStringList names;
    for (const Xml &x : m_xml)
        names << x.name;
    return names;
}

int DocxDocument::replaceAll(const QString &text, const QString &value)
{
    if (text.isEmpty())
        return 0;
    materializeBody();
    int count = 0;
    for (const Xml &x : m_xml)
        for (xmlNode *p : paragraphsOf(x.doc))
            count += replaceInParagraph(p, text, value);
    return count;
}

QStringList DocxDocument::paragraphTexts(const QString &partName) const
{
    materializeBody();
    QStringList out;
    const Xml *x = xml(partName);
    if (!x)
        return out;
    for (xmlNode *p : paragraphsOf(x->doc)) {
        QList<xmlNode *> nodes;
        collectTexts(p->children, nodes);
        QString text;
        for (xmlNode *n : nodes)
            text += nodeText(n);
        out << text;
    }
    return out;
}

namespace {

xmlNode *mainBody(xmlDocPtr doc)
{
    return firstChild(xmlDocGetRootElement(doc), "body");
}

xmlNode *bodyParagraph(xmlDocPtr doc, int index)
{
    QList<xmlNode *> paragraphs;
    if (xmlNode *body = mainBody(doc))
        collectParagraphs(body->children, paragraphs);
    return index < paragraphs.size() ? paragraphs[index] : nullptr;
}

// The character format of a paragraph: that of its first run, else that of its mark.
const xmlNode *runFormatOf(xmlNode *paragraph)
{
    for (xmlNode *c = paragraph ? paragraph->children : nullptr; c; c = c->next)
        if (isWord(c, "r"))
            return firstChild(c, "rPr");
    return firstChild(firstChild(paragraph, "pPr"), "rPr");
}

// The element name of localName with the prefix that like's namespace has.
QByteArray qualifiedName(const xmlNode *like, const char *localName)
{
    const QByteArray name(localName);
    return like->ns && like->ns->prefix ? reinterpret_cast<const char *>(like->ns->prefix) + (':' + name) : name;
}

// A node written as it is written in the saved document; empty for none.
QByteArray serialized(const xmlNode *node)
{
    if (!node)
        return {};
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", 0);
    xmlSaveTree(save, const_cast<xmlNode *>(node));
    xmlSaveClose(save);
    const QByteArray out(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return out;
}

// Appends UTF-8 text as it is written in the saved document: markup
// characters and carriage returns escaped.
void appendEscaped(QByteArray &out, QByteArrayView utf8)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char *entity = nullptr;
        switch (utf8[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '\r':
            entity = "&#13;";
            break;
        default:
            continue;
        }
        out.append(utf8.sliced(from, i - from)).append(entity);
        from = i + 1;
    }
    out.append(utf8.sliced(from));
}

// The part of a footer: the signature at the left, the page number and count
// at a right tab at position right (in twips), in runs of runFormat.
QByteArray footerXml(const QByteArray &runFormat, const QString &signature, bool pageNumber, bool pageCount, int right)
{
    auto run = [&runFormat](const QString &value) -> QByteArray {
        QByteArray out = "<w:r>" + runFormat + "<w:t xml:space=\"preserve\">";
        appendEscaped(out, xmlSafe(value).toUtf8());
        return out + "</w:t></w:r>";
    };
    auto field = [&runFormat](const char *name) -> QByteArray {
        return QByteArray("<w:fldSimple w:instr=\" ") + name + " \\* MERGEFORMAT \"><w:r>" + runFormat +
               "<w:t>1</w:t></w:r></w:fldSimple>";
    };
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:ftr "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p><w:pPr><w:tabs>"
                      "<w:tab w:val=\"right\" w:pos=\"" +
                      QByteArray::number(right) + "\"/></w:tabs><w:jc w:val=\"left\"/></w:pPr>";
    if (!signature.isEmpty())
        text += run(signature);
    if (pageNumber || pageCount)
        text += "<w:r>" + runFormat + "<w:tab/></w:r>";
    if (pageNumber)
        text += run(u"第 "_s) + field("PAGE") + run(u" 页"_s);
    if (pageNumber && pageCount)
        text += run(u" "_s);
    if (pageCount)
        text += run(u"共 "_s) + field("NUMPAGES") + run(u" 页"_s);
    return text + "</w:p></w:ftr>";
}

// Registers the footer part partName with the package: a relationship of the
// main document (with an id the package does not use yet) and its content
// type. The relationship's id; empty when the relationships cannot take one.
QByteArray addFooterRelationship(DocxPackage &package, const QString &partName)
{
    const QString relsName = u"word/_rels/document.xml.rels"_s;
    if (!package.part(relsName))
        package.parts().append({relsName, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" "
                                                            "standalone=\"yes\"?>\n<Relationships xmlns=\"http://"
                                                            "schemas.openxmlformats.org/package/2006/"
                                                            "relationships\"></Relationships>")});
    QByteArray &rels = package.part(relsName)->data;
    QByteArray id;
    for (int n = 1; id.isEmpty() || rels.contains(QByteArray("Id=\"" + id + '"')); ++n)
        id = "rIdQf" + QByteArray::number(n);
    const QByteArray target = partName.mid(5).toUtf8();
    const qsizetype relsEnd = rels.lastIndexOf("</Relationships>");
    if (relsEnd < 0)
        return {};
    rels.insert(relsEnd, "<Relationship Id=\"" + id +
                             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
                             "Target=\"" +
                             target + "\"/>");
    if (DocxPackage::Part *types = package.part(u"[Content_Types].xml"_s)) {
        const qsizetype end = types->data.lastIndexOf("</Types>");
        if (end >= 0)
            types->data.insert(end, "<Override PartName=\"/" + partName.toUtf8() +
                                        "\" ContentType=\"application/"
                                        "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>");
    }
    return id;
}

// Gives paragraph p the paragraph format pPr of the body's format paragraph
// (which keeps its own), without the section break the format may carry.
void giveParagraphFormat(xmlNode *p, const xmlNode *pPr, const xmlNode *format)
{
    if (!pPr || p == format)
        return;
    if (xmlNode *old = firstChild(p, "pPr")) {
        xmlUnlinkNode(old);
        xmlFreeNode(old);
    }
    xmlNode *copy = copyInto(pPr, p);
    // A section break stays with the template's paragraph.
    if (xmlNode *sect = firstChild(copy, "sectPr")) {
        xmlUnlinkNode(sect);
        xmlFreeNode(sect);
    }
}

// The text of a body paragraph around its own text, as written out.
struct ParagraphXml
{
    QByteArray name;
    QByteArray head; // the paragraph's start tag and format
    QByteArray tail;
    QByteArray runName;
    QByteArray runHead; // up to the end of the text's start tag, without its '>'
    QByteArray runTail;
    bool formatted = false; // the body has a paragraph format
};

// Builds a sample paragraph of the body's formats before mark, writes it out
// and takes it away again.
ParagraphXml sampleParagraph(xmlNode *body, xmlNode *mark, const xmlNode *pPr, const xmlNode *format,
                             const xmlNode *rPr)
{
    xmlNode *sample = newWordNode(body, "p");
    xmlAddPrevSibling(mark, sample);
    giveParagraphFormat(sample, pPr, format);
    newRun(sample, rPr, QString());
    ParagraphXml x;
    x.formatted = pPr != nullptr;
    x.name = qualifiedName(body, "p");
    x.head = '<' + x.name + '>' + serialized(firstChild(sample, "pPr"));
    x.tail = "</" + x.name + '>';
    x.runName = qualifiedName(body, "r");
    const QByteArray textName = qualifiedName(body, "t");
    x.runHead = '<' + x.runName + '>' + serialized(firstChild(firstChild(sample, "r"), "rPr")) + '<' + textName +
                " xml:space=\"preserve\"";
    x.runTail = "</" + textName + "></" + x.runName + '>';
    xmlUnlinkNode(sample);
    xmlFreeNode(sample);
    return x;
}

// The paragraphs of pieces from index from on, written like the sample.
QByteArray paragraphsXml(const QStringList &pieces, qsizetype from, const ParagraphXml &x)
{
    qsizetype size = 0;
    for (qsizetype i = from; i < pieces.size(); ++i)
        size += x.head.size() + x.runHead.size() + x.runTail.size() + x.tail.size() + 3 * pieces[i].size();
    QByteArray out;
    out.reserve(size);
    for (qsizetype i = from; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty()) {
            if (x.formatted)
                out += x.head + x.tail;
            else
                out += '<' + x.name + "/>";
            continue;
        }
        out += x.head;
        out += x.runHead;
        // The characters XML cannot hold are left out.
        const QByteArray text = xmlSafe(pieces[i]).toUtf8();
        if (text.isEmpty()) {
            out += "/></" + x.runName + '>';
        } else {
            out += '>';
            appendEscaped(out, text);
            out += x.runTail;
        }
        out += x.tail;
    }
    return out;
}

} // namespace

void DocxDocument::setBodyIndent(Indent indent)
{
    if (indent == Indent::Unchanged)
        return;
    materializeBody();
    const Xml *main = xml(QString::fromLatin1(kMainPart));
    xmlNode *paragraph = main ? bodyParagraph(main->doc, 1) : nullptr;
    if (!paragraph)
        return;
    xmlNode *pPr = firstChild(paragraph, "pPr");
    if (!pPr) {
        pPr = newWordNode(paragraph, "pPr");
        if (paragraph->children)
            xmlAddPrevSibling(paragraph->children, pPr);
        else
            xmlAddChild(paragraph, pPr);
    }
    xmlNode *ind = firstChild(pPr, "ind");
    if (!ind) {
        // w:ind comes after the spacing in the schema's order; before w:jc and the rest.
        ind = newWordNode(paragraph, "ind");
        xmlNode *after = nullptr;
        static const char *const following[] = {
            "contextualSpacing", "mirrorIndents", "suppressOverlap", "jc",       "textDirection", "textAlignment",
            "textboxTightWrap",  "outlineLvl",    "divId",           "cnfStyle", "rPr",           "sectPr",
            "pPrChange"};
        for (xmlNode *c = pPr->children; c && !after; c = c->next)
            for (const char *name : following)
                if (isWord(c, name)) {
                    after = c;
                    break;
                }
        if (after)
            xmlAddPrevSibling(after, ind);
        else
            xmlAddChild(pPr, ind);
    }
    for (const char *name : {"firstLine", "firstLineChars", "hanging", "hangingChars"})
        xmlUnsetNsProp(ind, paragraph->ns, BAD_CAST name);
    xmlSetNsProp(ind, paragraph->ns, BAD_CAST(indent == Indent::FirstLine ? "firstLineChars" : "hangingChars"),
                 BAD_CAST "200");
}

void DocxDocument::appendBody(const QStringList &pieces)
{
    materializeBody();
    const Xml *main = xml(QString::fromLatin1(kMainPart));
    if (!main || pieces.isEmpty())
        return;
    xmlDocPtr doc = main->doc;
    xmlNode *body = mainBody(doc);
    if (!body)
        return;
    xmlNode *format = bodyParagraph(doc, 1);
    if (!format)
        format = bodyParagraph(doc, 0);
    const xmlNode *pPr = format ? firstChild(format, "pPr") : nullptr;
    const xmlNode *rPr = runFormatOf(format);
    // The last paragraph of the main text (the section properties follow it).
    xmlNode *last = nullptr;
    for (xmlNode *c = body->children; c; c = c->next)
        if (isWord(c, "p"))
            last = c;
    // An empty last paragraph takes the body's format before the text goes in.
    if (last && !hasText(last))
        giveParagraphFormat(last, pPr, format);
    if (last && !pieces.first().isEmpty())
        newRun(last, rPr, pieces.first());
    const qsizetype from = last ? 1 : 0;
    if (from == pieces.size())
        return;

    // The new paragraphs are many: rather than copying the formats into each
    // as nodes, one sample paragraph is built and written out, and the new
    // paragraphs are written as text like it, to go in at a mark when the
    // document is saved.
    m_bodyMarkText = "qindral-body-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    m_bodyMark = xmlNewDocComment(doc, BAD_CAST m_bodyMarkText.constData());
    m_bodyMarkText = "<!--" + m_bodyMarkText + "-->";
    if (last)
        xmlAddNextSibling(last, m_bodyMark);
    else if (xmlNode *sect = firstChild(body, "sectPr"))
        xmlAddPrevSibling(sect, m_bodyMark);
    else
        xmlAddChild(body, m_bodyMark);
    m_bodyXml = paragraphsXml(pieces, from, sampleParagraph(body, m_bodyMark, pPr, format, rPr));
}

void DocxDocument::materializeBody() const
{
    if (!m_bodyMark)
        return;
    xmlNode *list = nullptr;
    if (xmlParseInNodeContext(m_bodyMark->parent, m_bodyXml.constData(), int(m_bodyXml.size()),
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING, &list) != XML_ERR_OK) {
        // Kept as text: the save still writes it.
        xmlFreeNodeList(list);
        return;
    }
    for (xmlNode *n = list; n;) {
        xmlNode *next = n->next;
        xmlAddPrevSibling(m_bodyMark, n);
        n = next;
    }
    xmlUnlinkNode(m_bodyMark);
    xmlFreeNode(m_bodyMark);
    m_bodyMark = nullptr;
    m_bodyXml.clear();
}

namespace {

// The last w:p that is a child of the main text (the section properties follow it).
xmlNode *lastBodyParagraph(xmlNode *body)
{
    xmlNode *last = nullptr;
    for (xmlNode *c = body ? body->children : nullptr; c; c = c->next)
        if (isWord(c, "p"))
            last = c;
    return last;
}

QString paragraphText(xmlNode *paragraph)
{
    QList<xmlNode *> nodes;
    collectTexts(paragraph ? paragraph->children : nullptr, nodes);
    QString text;
    for (xmlNode *n : nodes)
        text += nodeText(n);
    return text;
}

void removeChildren(xmlNode *parent, std::initializer_list<const char *> names)
{
    for (xmlNode *c = parent ? parent->children : nullptr; c;) {
        xmlNode *next = c->next;
        for (const char *name : names)
            if (isWord(c, name)) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
                break;
            }
        c = next;
    }
}

// Puts child into parent before the first child named in following (the
// schema's order), or at the end.
void insertInOrder(xmlNode *parent, xmlNode *child, std::initializer_list<const char *> following)
{
    for (xmlNode *c = parent->children; c; c = c->next)
        for (const char *name : following)
            if (isWord(c, name)) {
                xmlAddPrevSibling(c, child);
                return;
            }
    xmlAddChild(parent, child);
}

// The paragraph format of a signature line: that of the body without its
// indent, alignment, numbering and section break, aligned left, kept with
// the next line when keepNext.
xmlNode *signaturePPr(const xmlNode *bodyPPr, xmlNode *paragraph, bool keepNext)
{
    xmlNode *pPr = bodyPPr ? copyInto(bodyPPr, paragraph) : nullptr;
    if (!pPr) {
        pPr = newWordNode(paragraph, "pPr");
        xmlAddChild(paragraph, pPr);
    }
    removeChildren(pPr, {"keepNext", "keepLines", "numPr", "ind", "jc", "sectPr", "pPrChange"});
    // keepNext and keepLines come right after the paragraph style.
    xmlNode *style = firstChild(pPr, "pStyle");
    xmlNode *keepLines = newWordNode(paragraph, "keepLines");
    if (style)
        xmlAddNextSibling(style, keepLines);
    else if (pPr->children)
        xmlAddPrevSibling(pPr->children, keepLines);
    else
        xmlAddChild(pPr, keepLines);
    if (keepNext)
        xmlAddPrevSibling(keepLines, newWordNode(paragraph, "keepNext"));
    xmlNode *jc = newWordNode(paragraph, "jc");
    xmlSetNsProp(jc, paragraph->ns, BAD_CAST "val", BAD_CAST "left");
    insertInOrder(pPr, jc,
                  {"textDirection", "textAlignment", "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr",
                   "sectPr", "pPrChange"});
    return pPr;
}

int twips(xmlNode *node, const char *attribute, int fallback)
{
    xmlChar *value = node ? xmlGetNsProp(node, BAD_CAST attribute, node->ns ? node->ns->href : nullptr) : nullptr;
    bool ok = false;
    const int v = value ? QByteArray(reinterpret_cast<const char *>(value)).toInt(&ok) : 0;
    xmlFree(value);
    return ok ? v : fallback;
}

} // namespace

QString DocxDocument::lastParagraphText() const
{
    materializeBody();
    const Xml *main = xml(QString::fromLatin1(kMainPart));
    return main ? paragraphText(lastBodyParagraph(mainBody(main->doc))) : QString();
}

void DocxDocument::appendLines(const QStringList &lines)
{
    materializeBody();
    const Xml *main = xml(QString::fromLatin1(kMainPart));
    xmlNode *body = main ? mainBody(main->doc) : nullptr;
    if (!body || lines.isEmpty())
        return;
    xmlNode *format = bodyParagraph(main->doc, 1);
    if (!format)
        format = bodyParagraph(main->doc, 0);
    const xmlNode *pPr = firstChild(format, "pPr");
    const xmlNode *rPr = runFormatOf(format);
    xmlNode *after = lastBodyParagraph(body);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        xmlNode *paragraph = newWordNode(body, "p");
        if (after)
            xmlAddNextSibling(after, paragraph);
        else if (xmlNode *sect = firstChild(body, "sectPr"))
            xmlAddPrevSibling(sect, paragraph);
        else
            xmlAddChild(body, paragraph);
        signaturePPr(pPr, paragraph, i + 1 < lines.size());
        if (!lines[i].isEmpty())
            newRun(paragraph, rPr, lines[i]);
        after = paragraph;
    }
}

bool DocxDocument::hasFooter() const
{
    const Xml *main = xml(QString::fromLatin1(kMainPart));
    xmlNode *sect = main ? firstChild(mainBody(main->doc), "sectPr") : nullptr;
    return firstChild(sect, "footerReference") != nullptr;
}

void DocxDocument::addFooter(const QString &signature, bool pageNumber, bool pageCount)
{
    const Xml *main = xml(QString::fromLatin1(kMainPart));
    xmlNode *body = main ? mainBody(main->doc) : nullptr;
    if (!body || hasFooter() || (signature.isEmpty() && !pageNumber && !pageCount))
        return;
    xmlNode *sect = firstChild(body, "sectPr");
    if (!sect) {
        sect = newWordNode(body, "sectPr");
        xmlAddChild(body, sect);
    }
    // The page numbers sit at a right tab at the end of the text area.
    xmlNode *size = firstChild(sect, "pgSz");
    xmlNode *margins = firstChild(sect, "pgMar");
    const int right = twips(size, "w", 11906) - twips(margins, "left", 1800) - twips(margins, "right", 1800);
    xmlNode *format = bodyParagraph(main->doc, 1);
    QByteArray bodyFormat = serialized(runFormatOf(format ? format : bodyParagraph(main->doc, 0)));
    // No underline in the foot.
    static const QRegularExpression underline(u"<w:u [^>]*/>"_s);
    bodyFormat = QString::fromUtf8(bodyFormat).remove(underline).toUtf8();
    // The body's character format, unless it uses names the footer does not declare.
    QByteArray text;
    xmlDocPtr footer = nullptr;
    for (const QByteArray &runFormat : {bodyFormat, QByteArray()}) {
        text = footerXml(runFormat, signature, pageNumber, pageCount, qMax(right, 1000));
        footer = xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (footer)
            break;
    }
    if (!footer)
        return;
    // A name and a relationship id that the package does not use yet.
    QString partName;
    for (int n = 1; partName.isEmpty() || m_package.part(partName); ++n)
        partName = u"word/footer%1.xml"_s.arg(n);
    const QByteArray id = addFooterRelationship(m_package, partName);
    if (id.isEmpty()) {
        xmlFreeDoc(footer);
        return;
    }

    // The main document's tree, taken before the list of parts grows: the
    // append may move the list's entries, main among them.
    xmlDocPtr mainDoc = main->doc;
    m_package.parts().append({partName, text});
    m_xml.append({partName, footer});

    xmlNode *reference = newWordNode(sect, "footerReference");
    xmlSetNsProp(reference, sect->ns, BAD_CAST "type", BAD_CAST "default");
    xmlNs *r = xmlSearchNsByHref(mainDoc, sect,
                                 BAD_CAST "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    if (!r)
        r = xmlNewNs(xmlDocGetRootElement(mainDoc),
                     BAD_CAST "http://schemas.openxmlformats.org/officeDocument/2006/relationships", BAD_CAST "r");
    xmlSetNsProp(reference, r, BAD_CAST "id", BAD_CAST id.constData());
    // References come first in the section properties, footers after headers.
    insertInOrder(sect, reference, {"endnotePr",       "footnotePr",  "type",          "pgSz", "pgMar",     "paperSrc",
                                    "pgBorders",       "lnNumType",   "pgNumType",     "cols", "formProt",  "vAlign",
                                    "noEndnote",       "titlePg",     "textDirection", "bidi", "rtlGutter", "docGrid",
                                    "printerSettings", "sectPrChange"});
}

namespace {

// The w:compat element of the settings, made at its place when there is none:
// before the elements that follow it and before any of another namespace.
xmlNode *compatOf(xmlNode *settings)
{
    if (xmlNode *compat = firstChild(settings, "compat"))
        return compat;
    xmlNode *compat = newWordNode(settings, "compat");
    // clang-format off
    static const char *const following[] = {
        "docVars", "rsids", "attachedSchema", "themeFontLang", "clrSchemeMapping",
        "doNotIncludeSubdocsInStats", "doNotAutoCompressPictures", "forceUpgrade", "captions",
        "readModeInkLockDown", "smartTagType", "shapeDefaults", "doNotEmbedSmartTags", "decimalSymbol",
        "listSeparator"};
    // clang-format on
    xmlNode *before = nullptr;
    for (xmlNode *c = settings->children; c && !before; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (!c->ns || !xmlStrEqual(c->ns->href, BAD_CAST kWordNs))
            before = c;
        for (const char *name : following)
            if (isWord(c, name))
                before = c;
    }
    if (before)
        xmlAddPrevSibling(before, compat);
    else
        xmlAddChild(settings, compat);
    return compat;
}

// Adds w:doNotExpandShiftReturn to compat, at its place among the options.
void addDoNotExpandShiftReturn(xmlNode *settings, xmlNode *compat)
{
    if (firstChild(compat, "doNotExpandShiftReturn"))
        return;
    // clang-format off
    insertInOrder(compat, newWordNode(settings, "doNotExpandShiftReturn"), {
        "spacingInWholePoints", "lineWrapLikeWord6", "printBodyTextBeforeHeader", "printColBlack",
        "wpSpaceWidth", "showBreaksInFrames", "subFontBySize", "suppressBottomSpacing", "suppressTopSpacing",
        "suppressSpacingAtTopOfPage", "suppressTopSpacingWP", "suppressSpBfAfterPgBrk",
        "swapBordersFacingPages", "convMailMergeEsc", "truncateFontHeightsLikeWP6", "mwSmallCaps",
        "usePrinterMetrics", "doNotSuppressParagraphBorders", "wrapTrailSpaces", "footnoteLayoutLikeWW8",
        "shapeLayoutLikeWW8", "alignTablesRowByRow", "forgetLastTabAlignment", "adjustLineHeightInTable",
        "autoSpaceLikeWord95", "noSpaceRaiseLower", "doNotUseHTMLParagraphAutoSpacing", "layoutRawTableWidth",
        "layoutTableRowsApart", "useWord97LineBreakRules", "doNotBreakWrappedTables", "doNotSnapToGridInCell",
        "selectFldWithFirstOrLastChar", "applyBreakingRules", "doNotWrapTextWithPunct",
        "doNotUseEastAsianBreakRules", "useWord2002TableStyleRules", "growAutofit", "useFELayout",
        "useNormalStyleForList", "doNotUseIndentAsNumberingTabStop", "useAltKinsokuLineBreakRules",
        "allowSpaceOfSameStyleInTable", "doNotSuppressIndentation", "doNotAutofitConstrainedTables",
        "autofitToFirstFixedWidthCell", "underlineTabInNumList", "displayHangulFixedWidth",
        "splitPgBreakAndParaMark", "doNotVertAlignCellWithSp", "doNotBreakConstrainedForcedTable",
        "doNotVertAlignInTxbx", "useAnsiKerningPairs", "cachedColBand", "compatSetting"});
    // clang-format on
}

} // namespace

bool DocxDocument::keepManualLinesUnspread()
{
    DocxPackage::Part *part = m_package.part(u"word/settings.xml"_s);
    if (!part)
        return false;
    xmlDocPtr doc = xmlReadMemory(part->data.constData(), int(part->data.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    xmlNode *settings = xmlDocGetRootElement(doc);
    if (!isWord(settings, "settings") || doc->intSubset || doc->extSubset) {
        xmlFreeDoc(doc);
        return false;
    }
    addDoNotExpandShiftReturn(settings, compatOf(settings));
    xmlChar *mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    xmlFreeDoc(doc);
    if (!mem)
        return false;
    part->data = QByteArray(reinterpret_cast<const char *>(mem), size);
    xmlFree(mem);
    return true;
}
