#include "core/gbkcodec.h"
#include "core/utilities.h"
#include "printing/printstylesave.h"
#include "printing/transcriptprint.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Saving the style replaces its files together or not at all: whatever fails
// half-way, every old file stays and the next transcript prints as before.
class PrintStyleSaveTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, m_style));
        for (const QString &raw : readParticulars(m_home, m_style.suffix)) {
            m_items << parseParticularsItem(raw);
            m_shown << m_items.back().shown;
        }
        m_style.dwmc = u"改过的单位名称"_s;
    }

    // Every file of sys/ with its bytes.
    QMap<QString, QByteArray> sysFiles() const
    {
        QMap<QString, QByteArray> files;
        const QDir sys(path(u"sys"_s));
        for (const QString &name : sys.entryList(QDir::Files | QDir::Hidden))
            files.insert(name, Gbk::readFileBytes(sys.filePath(name)));
        return files;
    }

    // Saves in a child process whose files may grow to `limit` bytes at most:
    // a full disk that strikes in the middle of the save. Answers the child's
    // verdict (true: the save said it succeeded).
    bool saveWithFileSizeLimit(bool perKind, rlim_t limit)
    {
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG
            const rlimit l{limit, limit};
            setrlimit(RLIMIT_FSIZE, &l);
            QString error;
            const bool ok = savePrintStyle(m_home, m_style, perKind, m_items, m_shown, &error);
            _exit(ok ? 0 : (error.contains(u"dysz"_s) ? 1 : 2));
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 2) << "the failure does not name the file";
        return WEXITSTATUS(status) == 0;
    }

    // The particulars block of a 谈话笔录 as it prints now.
    int particularsBoxes()
    {
        Transcript talk;
        talk.category = u"谈话笔录"_s;
        talk.paragraphs = {u"问：你好。"_s, u"答：你好。"_s};
        const TranscriptPages t = composeTranscript(m_home, talk);
        EXPECT_TRUE(t.ok) << t.error.toStdString();
        int n = 0;
        for (const auto &text : t.result.model.pages.value(0).texts)
            n += text.name.contains(u"a"_s) && text.name.endsWith(u"_0"_s) ? 1 : 0;
        EXPECT_EQ(t.style.dwmc, readIni(path(t.style.suffix.isEmpty() ? u"sys/dysz.ini"_s : u"sys/dysz_谈话笔录.ini"_s),
                                        u"单位名称设置"_s, u"dwmc"_s));
        return n;
    }

    PrintStyle m_style;
    QList<ParticularsItem> m_items;
    QList<bool> m_shown;
};

TEST_F(PrintStyleSaveTest, ADiskThatFillsHalfWayKeepsEveryOldFile)
{
    const QMap<QString, QByteArray> before = sysFiles();
    const int boxesBefore = particularsBoxes();
    ASSERT_EQ(boxesBefore, 6);
    // The kind's own files: the copied signature lines and the particulars
    // list fit under 1 KB, the main style file does not.
    for (const bool perKind : {true, false}) {
        SCOPED_TRACE(perKind ? "per kind" : "one style");
        EXPECT_FALSE(saveWithFileSizeLimit(perKind, 1024));
        EXPECT_EQ(sysFiles(), before); // no file changed, none added, no temporary left
        EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"print_ys"_s), u"0"_s);
        EXPECT_EQ(particularsBoxes(), boxesBefore);
    }
    // With room the same save goes through whole.
    EXPECT_TRUE(saveWithFileSizeLimit(true, 1 << 20));
    EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"print_ys"_s), u"1"_s);
    EXPECT_TRUE(QFile::exists(path(u"sys/dysz_谈话笔录_gdnr.ini"_s)));
    EXPECT_TRUE(QFile::exists(path(u"sys/dysz_谈话笔录_thnrqm.ini"_s)));
    EXPECT_EQ(readIni(path(u"sys/dysz_谈话笔录.ini"_s), u"单位名称设置"_s, u"dwmc"_s), u"改过的单位名称"_s);
    EXPECT_EQ(particularsBoxes(), boxesBefore);
}

TEST_F(PrintStyleSaveTest, AFileThatCannotBeReplacedPutsBackThoseReplacedBeforeIt)
{
    // Something in the way of the kind's main file: the signature lines and
    // the particulars list are in place by then and must go again.
    ASSERT_TRUE(QDir().mkpath(path(u"sys/dysz_谈话笔录.ini/in-the-way"_s)));
    const QMap<QString, QByteArray> before = sysFiles();
    const PrintStyle inMemory = m_style;
    QString error;
    EXPECT_FALSE(savePrintStyle(m_home, m_style, true, m_items, m_shown, &error));
    EXPECT_TRUE(error.contains(u"dysz_谈话笔录.ini"_s)) << error.toStdString();
    EXPECT_EQ(sysFiles(), before);
    EXPECT_FALSE(QFile::exists(path(u"sys/dysz_谈话笔录_gdnr.ini"_s)));
    EXPECT_EQ(m_style.print_ys, inMemory.print_ys); // the style in memory is untouched as well
    EXPECT_EQ(m_style.suffix, inMemory.suffix);

    // Replacing existing files: the old bytes come back.
    QDir(path(u"sys/dysz_谈话笔录.ini"_s)).removeRecursively();
    ASSERT_TRUE(savePrintStyle(m_home, m_style, true, m_items, m_shown, &error)) << error.toStdString();
    const QMap<QString, QByteArray> saved = sysFiles();
    m_style.dwmc = u"再改一次"_s;
    m_shown[0] = false;
    ASSERT_TRUE(QFile::remove(path(u"sys/dwsz.ini"_s)));
    ASSERT_TRUE(QDir().mkpath(path(u"sys/dwsz.ini/in-the-way"_s)));
    EXPECT_FALSE(savePrintStyle(m_home, m_style, true, m_items, m_shown, &error));
    QMap<QString, QByteArray> after = sysFiles();
    QMap<QString, QByteArray> expected = saved;
    expected.remove(u"dwsz.ini"_s);
    EXPECT_EQ(after, expected);
}

// The style files go back as they came: every shipped style, loaded and saved
// untouched (in its own scope, with its particulars as ticked), leaves every
// byte of sys/ as it was, the particulars list included, and reads back into
// the same values.
TEST_F(PrintStyleSaveTest, ShippedStylesSaveBackByteForByte)
{
    const struct
    {
        const char *name;
        QString mainFile, listFile;
    } shipped[] = {{"dysz.ini", {}, {}}, {"dysz_mr.ini", u"sys/dysz_mr.ini"_s, u"sys/dysz_gdnr_mr.ini"_s}};
    for (const auto &c : shipped) {
        SCOPED_TRACE(c.name);
        const QDir dist(shippedDataDir());
        for (const QString &name : QDir(dist.filePath(u"sys"_s)).entryList(QDir::Files)) {
            QFile::remove(path(u"sys/"_s + name));
            ASSERT_TRUE(QFile::copy(dist.filePath(u"sys/"_s + name), path(u"sys/"_s + name)));
        }
        if (!c.mainFile.isEmpty()) {
            // The factory copy in force as the style of every kind.
            for (const auto &[from, to] :
                 {std::pair{c.mainFile, u"sys/dysz.ini"_s}, {c.listFile, u"sys/dysz_gdnr.ini"_s}}) {
                QFile::remove(path(to));
                ASSERT_TRUE(QFile::copy(path(from), path(to)));
            }
        }
        const QMap<QString, QByteArray> before = sysFiles();
        PrintStyle style;
        ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, style));
        QList<ParticularsItem> items;
        QList<bool> shown;
        for (const QString &raw : readParticulars(m_home, style.suffix)) {
            items << parseParticularsItem(raw);
            shown << items.back().shown;
        }
        const PrintStyle loaded = style;
        QString error;
        ASSERT_TRUE(savePrintStyle(m_home, style, false, items, shown, &error)) << error.toStdString();
        const QMap<QString, QByteArray> after = sysFiles();
        EXPECT_EQ(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();

        PrintStyle again;
        ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, again));
        for (const auto &k : printStyleKeys())
            EXPECT_EQ(again.*k.field, loaded.*k.field) << QString::fromUtf16(k.key).toStdString();
    }
}
