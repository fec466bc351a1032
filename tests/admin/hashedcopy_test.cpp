#include "admin/backup.h"
#include "admin/hashedcopy.h"
#include "filebytes.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray patterned(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + i / 4093);
    return bytes;
}

} // namespace

// Sizes around the read and kernel-copy steps: each copy holds the source's
// bytes and its digest is theirs.
TEST(HashedCopy, CopiesEveryFileWithTheDigestOfItsBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<qint64> sizes = {0, 1, 1024 * 1024, 1024 * 1024 + 1, 3 * 1024 * 1024 + 7, 17 * 1024 * 1024};
    QList<HashedCopy> files;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString from = dir.filePath(u"源/%1.mp4"_s.arg(i));
        writeFile(from, patterned(sizes[i], char(i)));
        files.append({from, dir.filePath(u"%1.mp4"_s.arg(i)), u"%1.mp4"_s.arg(i), sizes[i], {}, 0, {}});
    }
    qint64 lastFiles = -1, lastBytes = -1;
    ASSERT_TRUE(copyFilesHashed(files, [&](qint64 filesDone, qint64 bytesDone) {
        lastFiles = filesDone;
        lastBytes = bytesDone;
        return true;
    }));
    qint64 total = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        const QByteArray expected = patterned(sizes[i], char(i));
        EXPECT_EQ(fileBytes(files[i].to), expected);
        EXPECT_EQ(files[i].digest,
                  QString::fromLatin1(QCryptographicHash::hash(expected, QCryptographicHash::Sha256).toHex()));
        EXPECT_EQ(files[i].digest, fileSha256(files[i].to));
        EXPECT_EQ(files[i].copied, sizes[i]);
        total += sizes[i];
    }
    EXPECT_EQ(lastFiles, files.size());
    EXPECT_EQ(lastBytes, total);
}

// A target that exists already is never overwritten, and a stop is not an error.
TEST(HashedCopy, AnExistingTargetFailsAndAStopIsNoError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(u"a"_s), "new");
    writeFile(dir.filePath(u"b"_s), "old");
    QList<HashedCopy> files = {{dir.filePath(u"a"_s), dir.filePath(u"b"_s), u"a"_s, 3, {}, 0, {}}};
    EXPECT_FALSE(copyFilesHashed(files, {}));
    EXPECT_TRUE(files[0].error.contains(dir.filePath(u"b"_s))) << qPrintable(files[0].error);
    EXPECT_EQ(fileBytes(dir.filePath(u"b"_s)), "old");

    files = {{dir.filePath(u"a"_s), dir.filePath(u"c"_s), u"a"_s, 3, {}, 0, {}}};
    EXPECT_FALSE(copyFilesHashed(files, [](qint64, qint64) { return false; }));
    EXPECT_TRUE(files[0].error.isEmpty());
}
