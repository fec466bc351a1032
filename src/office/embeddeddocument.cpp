#include "office/embeddeddocument.h"

#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace EmbeddedDocument {

namespace {

struct GObjectUnref
{
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

const char kPackageStream[] = "Package";
const char kCompObjStream[] = "\001CompObj";
const char kWordStream[] = "WordDocument";
// Largest document accepted from a blob (a stored document is far smaller).
constexpr qint64 kMaxDocumentSize = 512LL * 1024 * 1024;

// CLSID of Word.Document.12 {F4754C9B-64F5-4B40-8AF4-679732AC0607} in its stored byte order.
const guint8 kWordDocxClsid[16] = {0x9B, 0x4C, 0x75, 0xF4, 0xF5, 0x64, 0x40, 0x4B,
                                   0x8A, 0xF4, 0x67, 0x97, 0x32, 0xAC, 0x06, 0x07};

void appendU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendAnsi(QByteArray &out, const QByteArray &text)
{
    appendU32(out, quint32(text.size() + 1));
    out.append(text);
    out.append('\0');
}

// The CompObj stream: header, user type, clipboard format, program id.
QByteArray compObj()
{
    QByteArray out;
    appendU32(out, 0xFFFE0001);
    appendU32(out, 0x00000A03);
    appendU32(out, 0xFFFFFFFF);
    out.append(reinterpret_cast<const char *>(kWordDocxClsid), 16);
    appendAnsi(out, "Microsoft Word Document");
    appendU32(out, 0); // no clipboard format
    appendAnsi(out, "Word.Document.12");
    appendU32(out, 0x71B239F4); // Unicode marker; no Unicode strings follow
    appendU32(out, 0);
    appendU32(out, 0);
    appendU32(out, 0);
    return out;
}

bool writeStream(GsfOutfile *ole, const char *name, const QByteArray &data)
{
    GPtr<GsfOutput> s(gsf_outfile_new_child(ole, name, FALSE));
    if (!s)
        return false;
    const bool ok = gsf_output_write(s.get(), size_t(data.size()), reinterpret_cast<const guint8 *>(data.constData()));
    return gsf_output_close(s.get()) && ok;
}

QString gerrorText(GError *err)
{
    QString text = err ? QString::fromUtf8(err->message) : QString();
    if (err)
        g_error_free(err);
    return text;
}

bool readStream(GsfInfile *ole, const char *name, QByteArray *out, bool *present, QString *error)
{
    GPtr<GsfInput> s(gsf_infile_child_by_name(ole, name));
    *present = bool(s);
    if (!s)
        return false;
    const gsf_off_t size = gsf_input_size(s.get());
    if (size < 0 || size > kMaxDocumentSize) {
        *error = u"嵌入文档的大小不正确"_s;
        return false;
    }
    out->resize(qsizetype(size));
    if (size > 0 && !gsf_input_read(s.get(), size_t(size), reinterpret_cast<guint8 *>(out->data()))) {
        *error = u"嵌入文档无法读出"_s;
        return false;
    }
    return true;
}

} // namespace

bool looksLikeZip(const QByteArray &bytes)
{
    return bytes.startsWith("PK\x03\x04");
}

bool looksLikeCompoundFile(const QByteArray &bytes)
{
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

QString extension(Kind kind)
{
    return kind == Kind::Doc ? u".doc"_s : u".docx"_s;
}

QByteArray encode(const Content &content, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    QByteArray compound;
    if (content.kind == Kind::Doc) {
        if (!looksLikeCompoundFile(content.bytes))
            return fail(u"文档不是Word 97-2003格式"_s);
        compound = content.bytes;
    } else {
        if (!looksLikeZip(content.bytes))
            return fail(u"文档不是.docx格式"_s);
        GPtr<GsfOutput> memory(gsf_output_memory_new());
        GPtr<GsfOutfile> ole(gsf_outfile_msole_new(memory.get()));
        if (!ole)
            return fail(u"无法建立复合文档"_s);
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.get()), kWordDocxClsid);
        const bool ok =
            writeStream(ole.get(), kCompObjStream, compObj()) && writeStream(ole.get(), kPackageStream, content.bytes);
        if (!gsf_output_close(GSF_OUTPUT(ole.get())) || !ok)
            return fail(u"无法写入复合文档"_s);
        auto *mem = GSF_OUTPUT_MEMORY(memory.get());
        compound = QByteArray(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(mem)),
                              qsizetype(gsf_output_size(memory.get())));
    }
    QByteArray blob;
    blob.reserve(kHeaderSize + compound.size());
    appendU32(blob, kSignature);
    appendU32(blob, kDrawAspectContent);
    appendU32(blob, quint32(compound.size()));
    blob.append(compound);
    return blob;
}

bool decode(const QByteArray &blob, Content *out, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (blob.size() < kHeaderSize)
        return fail(u"文书内容为空或不完整"_s);
    if (qFromLittleEndian<quint32>(blob.constData()) != kSignature)
        return fail(u"文书内容的标识不正确"_s);
    const quint32 length = qFromLittleEndian<quint32>(blob.constData() + 8);
    if (qint64(length) != qint64(blob.size()) - kHeaderSize)
        return fail(u"文书内容的长度不正确"_s);
    const QByteArray compound = blob.mid(kHeaderSize);
    if (!looksLikeCompoundFile(compound))
        return fail(u"文书内容不是复合文档"_s);

    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(compound.constData()),
                                              gsf_off_t(compound.size()), FALSE));
    GError *err = nullptr;
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &err));
    if (!ole) {
        const QString why = gerrorText(err);
        return fail(u"文书内容的复合文档已损坏"_s + (why.isEmpty() ? QString() : u"（"_s + why + u"）"_s));
    }
    QString reason;
    bool present = false;
    QByteArray package;
    if (readStream(ole.get(), kPackageStream, &package, &present, &reason)) {
        if (!looksLikeZip(package))
            return fail(u"嵌入的文档不是.docx格式"_s);
        *out = {Kind::Docx, package};
        return true;
    }
    if (present)
        return fail(reason);
    QByteArray word;
    if (readStream(ole.get(), kWordStream, &word, &present, &reason)) {
        *out = {Kind::Doc, compound};
        return true;
    }
    if (present)
        return fail(reason);
    return fail(u"文书内容中没有Word或WPS文档"_s);
}

} // namespace EmbeddedDocument
