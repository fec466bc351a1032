#pragma once

#include <QByteArray>
#include <QString>

// The stored form of an embedded document (column WJNR): a 12-byte header of
// three little-endian 32-bit numbers (signature "BDOC", draw aspect 1, length n
// of what follows) and n bytes of an OLE2 compound file. A .docx is held in the
// compound file as the stream "Package" beside a "\1CompObj" stream that names
// it, as Office embeds its own documents; an old Word 97 document is itself a
// compound file (stream "WordDocument") and is stored as it is.
namespace EmbeddedDocument {

enum class Kind { Docx, Doc };

struct Content
{
    Kind kind = Kind::Docx;
    QByteArray bytes; // the .docx archive, or the whole .doc compound file
};

inline constexpr quint32 kSignature = 0x434F4442; // "BDOC"
inline constexpr quint32 kDrawAspectContent = 1;
inline constexpr int kHeaderSize = 12;

// The blob of a document; empty with error set when the compound file cannot
// be written. A .doc must be a compound file already.
QByteArray encode(const Content &content, QString *error = nullptr);
// Reads a blob back; false with the reason when the header, the length or the
// compound file is damaged, or when it holds no document.
bool decode(const QByteArray &blob, Content *out, QString *error = nullptr);

// Whether bytes begin like a zip archive / an OLE2 compound file.
bool looksLikeZip(const QByteArray &bytes);
bool looksLikeCompoundFile(const QByteArray &bytes);

// The file extension (".docx" or ".doc") of a kind.
QString extension(Kind kind);

} // namespace EmbeddedDocument
