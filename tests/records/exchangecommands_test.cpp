#include "keyinput.h"
#include "testhome.h"
#include "writeprotectedfile.h"

#include "app/programwindows.h"
#include "authoring/transcriptstore.h"
#include "authoring/ui/transcripteditor.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/ui/filedialogs.h"
#include "core/ui/shellopen.h"
#include "office/docxdocument.h"
#include "records/recordexchange.h"
#include "records/recordjson.h"
#include "records/transferfile.h"
#include "records/ui/transcriptpagemodel.h"
#include "records/ui/transcriptquerypage.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kBody =
    u"问：你叫什么名字？\r\n答：我叫“朱镕”，O'Brien 是我的英文名。\r\n\r\n问：还有吗？ \r\n答：没有了。"_s;

class ExchangeCommandsTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15)));
        QString error;
        ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
        m_session->user.number = u"admin"_s;
        m_windows = std::make_unique<ProgramWindows>(*m_session);
        setShellOpenHandler([this](const QString &p) {
            m_opened << p;
            return true;
        });
    }
    void TearDown() override
    {
        if (TranscriptEditor *editor = m_windows->openedEditor()) {
            editor->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        m_windows.reset();
        setShellOpenHandler({});
        TestHome::TearDown();
    }

    // A transcript saved as the editor saves it; answers its id.
    QString store(const QString &category = u"谈话笔录"_s)
    {
        Transcript t;
        t.title = u"关于某局反映问题的谈话"_s;
        t.category = category;
        t.count = u"2"_s;
        t.start = QDateTime(QDate(2026, 12, 10), QTime(9, 5));
        t.end = QDateTime(QDate(2026, 12, 10), QTime(11, 30));
        t.interviewer = {u"王五"_s, u"A001"_s, u"纪委一室"_s, u"主任"_s};
        t.subject.name = u"朱镕"_s;
        t.subject.sex = u"男"_s;
        t.subject.birthDate = QDate(1980, 5, 6);
        t.subject.partyDate = QDate(2001, 7, 1);
        t.setBodyText(kBody);
        TranscriptStore::SaveRequest r;
        r.transcript = t;
        r.adminNo = u"3701"_s;
        r.loginUserNo = u"admin"_s;
        r.now = Clock::now();
        const TranscriptStore::SaveOutcome out = TranscriptStore::save(m_session->database(), r);
        EXPECT_TRUE(out.ok) << out.error.toStdString();
        return out.id;
    }

    // The page with its first row chosen by the keyboard, as a user without a mouse would.
    std::unique_ptr<TranscriptQueryPage> openPage(bool chooseRow = true)
    {
        auto page = std::make_unique<TranscriptQueryPage>(*m_session, *m_windows);
        page->resize(1200, 700);
        EXPECT_TRUE(showActive(page.get()));
        if (chooseRow) {
            auto *grid = page->findChild<QTableView *>(u"grdResult"_s);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Space);
            EXPECT_FALSE(page->selectedTranscriptId().isEmpty());
        }
        return page;
    }

    // Presses a command with the keyboard: focus, then Space.
    static void press(QWidget *page, const QString &name)
    {
        auto *b = page->findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }

    qint64 rowCount() { return Db::scalar(m_session->database(), u"select count(*) from thxx"_s).toLongLong(); }

    QStringList exportFiles() const { return QDir(path(u"导出文件"_s)).entryList(QDir::Files); }

    QStringList m_opened;
    std::unique_ptr<ProgramWindows> m_windows;
};

TEST_F(ExchangeCommandsTest, TransferFileGoesOutAndComesBackAsANewTranscriptOfToday)
{
    const QString id = store();
    auto page = openPage();
    EXPECT_TRUE(page->findChild<QPushButton *>(u"btnExportBL"_s)->isVisible());
    EXPECT_FALSE(page->findChild<QPushButton *>(u"btnXml"_s)->isVisible());
    EXPECT_FALSE(page->findChild<QPushButton *>(u"btnJson"_s)->isVisible());

    const QString file = path(u"导出文件/朱镕.BL"_s);
    FileDialogs::queueAnswer(path(u"导出文件/朱镕"_s)); // the extension is added
    press(page.get(), u"btnExportBL"_s);
    EXPECT_EQ(FileDialogs::lastStartPath(), path(u"导出文件/关于某局反映问题的谈话-朱镕第2次20261214093015.BL"_s));
    EXPECT_TRUE(page->findChild<QLabel *>(u"lblBusy"_s)->isVisible());
    // The user is told where the file went.
    EXPECT_EQ(m_messages.texts(), QStringList{u"导出成功，文件已保存在："_s + file});
    ASSERT_TRUE(QFileInfo::exists(file));
    // The plain record never touches the disk.
    EXPECT_EQ(exportFiles(), QStringList{u"朱镕.BL"_s});

    for (const QString &expectedNo : {u"20261214001"_s, u"20261214002"_s}) {
        FileDialogs::queueAnswer(file);
        press(page.get(), u"btnImportBL"_s);
        EXPECT_EQ(m_messages.lastText(), u"导入成功"_s);
        QSqlQuery q(m_session->database());
        ASSERT_TRUE(q.exec(u"select id, ajbh, cuserno, sfjm from thxx where ajbh='"_s + expectedNo + u"'"_s));
        ASSERT_TRUE(q.next()) << expectedNo.toStdString();
        EXPECT_EQ(q.value(2).toString(), u"admin"_s);
        EXPECT_EQ(q.value(3).toInt(), 0);
        const std::optional<Transcript> in = TranscriptStore::load(m_session->database(), q.value(0).toString());
        const std::optional<Transcript> out = TranscriptStore::load(m_session->database(), id);
        ASSERT_TRUE(in && out);
        EXPECT_EQ(in->bodyText(), kBody);
        EXPECT_EQ(in->title, out->title);
        EXPECT_EQ(in->subject.partyDate, out->subject.partyDate);
        EXPECT_FALSE(in->subject.workDate.has_value());
    }
    // The query was run again: the imported rows are listed.
    EXPECT_EQ(page->resultModel()->rowCount(), 3);
    EXPECT_EQ(exportFiles(), QStringList{u"朱镕.BL"_s});
}

// A record file carries the values as the columns hold them; a value of
// blanks only goes out empty.
TEST_F(ExchangeCommandsTest, RecordFilesCarryValuesAsTheColumnsHoldThem)
{
    const QString id = store();
    QSqlQuery q(m_session->database());
    ASSERT_TRUE(q.exec(u"update thxx set thdd='  第一谈话室 ', thdx_cym='   ' where id="_s + id));
    auto page = openPage();
    const QString file = path(u"导出文件/原样.BL"_s);
    FileDialogs::queueAnswer(file);
    press(page.get(), u"btnExportBL"_s);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString error;
    const std::optional<Transcript> back = RecordExchange::readTransferFile(
        f.readAll(), TransferFile::keyBytes(m_session->transferFileKey()), path(u"sys/record.xsd"_s), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->place, u"  第一谈话室 "_s);
    EXPECT_EQ(back->subject.formerName, QString());
    EXPECT_EQ(back->bodyText(), kBody);
}

// A file that cannot be written is told in Chinese with its path, the
// system's own reason after it.
TEST_F(ExchangeCommandsTest, AFileThatCannotBeWrittenIsToldInChinese)
{
    store();
    auto page = openPage();
    const QString missing = path(u"没有的文件夹/笔录.BL"_s);
    FileDialogs::queueAnswer(missing);
    press(page.get(), u"btnExportBL"_s);
    ASSERT_FALSE(m_messages.texts().isEmpty());
    EXPECT_TRUE(m_messages.lastText().contains(u"无法保存文件“"_s + QDir::toNativeSeparators(missing) + u"”（"_s))
        << qPrintable(m_messages.lastText());
}

// The proposed file name keeps the whole title: what a file name cannot hold is replaced.
TEST_F(ExchangeCommandsTest, TheProposedNameReplacesWhatAFileNameCannotHold)
{
    const QString id = store();
    QSqlQuery q(m_session->database());
    ASSERT_TRUE(q.exec(u"update thxx set ajmc='关于A/B\"问题\"的谈话' where id="_s + id));
    auto page = openPage();
    FileDialogs::queueAnswer(QString());
    press(page.get(), u"btnExportBL"_s);
    EXPECT_EQ(FileDialogs::lastStartPath(), path(u"导出文件/关于A_B_问题_的谈话-朱镕第2次20261214093015.BL"_s));
}

// A transfer file on a CD or a write-protected stick is read and imported.
TEST_F(ExchangeCommandsTest, AWriteProtectedTransferFileIsImported)
{
    store();
    auto page = openPage();
    const QString file = path(u"导出文件/只读.BL"_s);
    FileDialogs::queueAnswer(file);
    press(page.get(), u"btnExportBL"_s);
    ASSERT_TRUE(QFileInfo::exists(file));
    const WriteProtectedFile guard(file);
    ASSERT_TRUE(guard.holds());
    m_messages.clear();
    FileDialogs::queueAnswer(file);
    press(page.get(), u"btnImportBL"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"导入成功"_s});
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(ExchangeCommandsTest, ABadTransferFileIsRefusedWithItsReasonAndNothingIsInserted)
{
    store();
    auto page = openPage(false);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"random", QByteArray::fromHex("00112233445566778899aabbccddeeff0123456789abcdef")},
        {"length beyond the data", QByteArray::fromHex("ff00000000000000") + QByteArray(16, 'x')},
    };
    for (const auto &c : cases) {
        const QString file = path(u"导出文件/bad.BL"_s);
        QDir().mkpath(path(u"导出文件"_s));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        m_messages.clear();
        FileDialogs::queueAnswer(file);
        press(page.get(), u"btnImportBL"_s);
        ASSERT_EQ(m_messages.shown().size(), 1u) << c.name;
        EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因："_s)) << c.name;
        EXPECT_GT(m_messages.lastText().size(), 13) << c.name << ": the reason is given";
        EXPECT_EQ(rowCount(), 1) << c.name;
        EXPECT_EQ(exportFiles(), QStringList{u"bad.BL"_s}) << c.name;
        EXPECT_TRUE(page->isVisible()) << c.name;
    }
    // A cancelled dialog does nothing.
    m_messages.clear();
    FileDialogs::queueAnswer(QString());
    press(page.get(), u"btnImportBL"_s);
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_EQ(FileDialogs::lastStartPath(), path(u"导出文件"_s));
}

TEST_F(ExchangeCommandsTest, CommandsCheckTheEditorAndTheSelectionFirst)
{
    store();
    auto page = openPage(false);
    for (const QString &command : {u"btnWord"_s, u"btnExportBL"_s, u"btnXml"_s}) {
        m_messages.clear();
        QTest::mouseClick(page->findChild<QPushButton *>(command), Qt::LeftButton);
        EXPECT_EQ(m_messages.texts(), QStringList{u"请选择谈话记录！"_s}) << command.toStdString();
    }
    EXPECT_TRUE(exportFiles().isEmpty());

    // The JSON command takes the current row without a chosen one.
    FileDialogs::queueAnswer(path(u"导出文件/r.json"_s));
    page->findChild<QPushButton *>(u"btnJson"_s)->click();
    QFile json(path(u"导出文件/r.json"_s));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    QString error;
    const std::optional<Transcript> read = RecordJson::read(json.readAll(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->bodyText(), kBody);

    ASSERT_TRUE(m_windows->openEditor(EditorRequest{})->isVisible());
    for (const QString &command : {u"btnWord"_s, u"btnExportBL"_s, u"btnImportBL"_s, u"btnJson"_s}) {
        m_messages.clear();
        FileDialogs::queueAnswer(path(u"导出文件/x"_s));
        page->findChild<QPushButton *>(command)->click();
        EXPECT_EQ(m_messages.texts(), QStringList{u"请先关闭谈话笔录窗口！"_s}) << command.toStdString();
        FileDialogs::clearAnswers();
    }
    EXPECT_EQ(exportFiles(), QStringList{u"r.json"_s});
}

TEST_F(ExchangeCommandsTest, WordExportFillsTheKindsTemplateAndOffersToOpenIt)
{
    store();
    auto page = openPage();
    const QString file = path(u"导出文件/谈话.docx"_s);
    FileDialogs::queueAnswer(path(u"导出文件/谈话"_s));
    m_messages.queueAnswer(MsgResult::Yes);
    press(page.get(), u"btnWord"_s);
    EXPECT_EQ(FileDialogs::lastStartPath(), path(u"导出文件/关于某局反映问题的谈话-朱镕第2次20261214093015.docx"_s));
    EXPECT_EQ(m_messages.texts(), QStringList{u"导出成功，是否打开导出的文件？"_s});
    EXPECT_EQ(m_opened, QStringList{file});
    DocxDocument doc;
    ASSERT_EQ(doc.load(file), QString());
    const QString text = doc.paragraphTexts(u"word/document.xml"_s).join(u'\n');
    EXPECT_TRUE(text.contains(u"朱镕"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"我叫“朱镕”，O'Brien 是我的英文名。"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"#THDX_XM"_s));

    // Declining the offer opens nothing.
    m_messages.clear();
    m_opened.clear();
    FileDialogs::queueAnswer(path(u"导出文件/第二份.docx"_s));
    m_messages.queueAnswer(MsgResult::No);
    press(page.get(), u"btnWord"_s);
    EXPECT_TRUE(QFileInfo::exists(path(u"导出文件/第二份.docx"_s)));
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(ExchangeCommandsTest, AKindWithoutTemplateEndsOnlyTheExport)
{
    store(u"谈心谈话"_s);
    auto page = openPage();
    FileDialogs::queueAnswer(path(u"导出文件/x.docx"_s));
    press(page.get(), u"btnWord"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"文件不存在，程序退出！"_s});
    EXPECT_TRUE(FileDialogs::hasQueuedAnswers()) << "no file was asked for";
    EXPECT_TRUE(exportFiles().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
}

} // namespace
