#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// What the harnesses share: the input as bytes, a scratch folder for parsers
// that read files, and a check that stops the run like a crash.
namespace FuzzInput {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The input split at the first NUL byte into two parts (the second empty when
// there is none), for harnesses that take two inputs.
inline std::pair<QByteArray, QByteArray> split(const QByteArray &input)
{
    const qsizetype nul = input.indexOf('\0');
    if (nul < 0)
        return {input, {}};
    return {input.left(nul), input.mid(nul + 1)};
}

// A folder of this process, removed at exit.
inline QString scratchFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qindral-fuzz-XXXXXX"));
    return dir.path();
}

// Writes the bytes to a file of the scratch folder and gives its path.
inline QString scratchFile(const QString &relativePath, const QByteArray &content)
{
    const QString path = scratchFolder() + u'/' + relativePath;
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        std::abort();
    return path;
}

// A broken expectation is a finding: abort so that libFuzzer keeps the input.
inline void expect(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace FuzzInput
