#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The program's files (ini files, dictionaries, templates, libraries, logs) are
// kept in GBK, the code page of the offices' Windows machines. A file that starts
// with a UTF-8 byte-order mark, or that is valid UTF-8 holding Chinese text
// (as text editors on Linux save it), is read as UTF-8 and written back so.
namespace Gbk {

enum class Encoding { Gbk, Utf8, Utf8Bom };
// The encoding a file's bytes are in. GBK text practically never is valid
// UTF-8 with sequences of three bytes; text that is ASCII only counts as GBK.
Encoding detectEncoding(const QByteArray &bytes);
QString decode(const QByteArray &bytes, Encoding encoding);
QByteArray encode(const QString &text, Encoding encoding);

QString decode(const QByteArray &bytes);
// GB18030: the GBK bytes for every character GBK has, four bytes for the
// characters it lacks; decode reads old GBK bytes exactly as GBK does. Only a
// character that GB18030 cannot hold at all (a few private-use ones) becomes
// '?' here; encode(text, Encoding::Gbk), used for files, writes such text in
// UTF-8 with a byte-order mark instead.
QByteArray encode(const QString &text);
bool hasUtf8Bom(const QByteArray &bytes);

// Width of a character in cells: 1 for ASCII, 2 for anything else (the GBK
// byte count of the character). cellCount counts a character beyond the basic
// plane once, as 2 cells.
inline int cellWidth(QChar c)
{
    return c.unicode() < 0x80 ? 1 : 2;
}
int cellCount(const QString &text);

// Whole-file helpers. readTextFile gives an empty text (and ok=false) for a
// missing or unreadable file. writeTextFile replaces the file atomically, in
// the encoding of the file it replaces (GBK for a new file); an existing file
// that cannot be read without loss is not rewritten (false, and error says so).
QString readTextFile(const QString &path, bool *ok = nullptr, Encoding *encoding = nullptr);
// A whole file's bytes, read at once; empty (and ok=false) for a missing or
// unreadable file.
QByteArray readFileBytes(const QString &path, bool *ok = nullptr);

// The text of a file's bytes as readTextFile gives it, with its line ends made
// "\n" ("\r\n" and a lone "\r" alike) and one final line end dropped. GBK
// text is decoded and its line ends turned in one pass.
QString decodeLines(const QByteArray &bytes);

// decodeLines() of bytes that isPlainPairs(), giving as well the text
// positions of the characters that start at the given byte offsets
// (ascending); an offset inside a character gives none. False, with nothing
// decoded, for any other bytes.
bool decodePairLines(const QByteArray &bytes, const QList<qsizetype> &offsets, QString *text,
                     QList<qsizetype> *positions);

// The bytes of text when every character of it is ASCII or a GBK byte pair
// that reads back as that character; empty otherwise.
QByteArray encodePairs(const QString &text);

// The character that decodeLines() reads from the GBK pair lead/trail, or 0
// where the pair is none it reads.
char16_t pairCharacter(unsigned char lead, unsigned char trail);
// Whether pairCharacter() reads pairs at all (false where the system's
// converter lacks GBK).
bool hasPairTable();

bool writeTextFile(const QString &path, const QString &text, QString *error = nullptr);
// The bytes writeTextFile would write: text in the encoding of the file at
// path (GBK for a new file); false, with the reason, for a file there that
// cannot be read without loss.
bool encodeForFile(const QString &path, const QString &text, QByteArray *bytes, QString *error = nullptr);
// Writes raw bytes atomically (QSaveFile): the data is flushed, checked and
// synced to the disk before it replaces the old file, and the folder is synced
// after the rename. On any failure (a full disk included) the old file stays
// whole and error names the file and the reason.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace Gbk
