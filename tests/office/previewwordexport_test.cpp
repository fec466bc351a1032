#include "testhome.h"

#include "app/programwindows.h"
#include "core/clock.h"
#include "core/ui/filedialogs.h"
#include "core/ui/shellopen.h"
#include "office/docxdocument.h"
#include "office/officeconvert.h"
#include "printing/ui/blankformpreviewdialog.h"
#include "printing/ui/printpreviewdialog.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PreviewWordExportTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5)));
        m_session->unit.name = u"某某市纪律检查委员会"_s;
        m_windows = std::make_unique<ProgramWindows>(*m_session);
        setShellOpenHandler([this](const QString &p) {
            m_opened << p;
            return true;
        });
    }
    void TearDown() override
    {
        m_windows.reset();
        setShellOpenHandler({});
        TestHome::TearDown();
    }

    // The toolbar button of the Word export.
    static QToolButton *wordButton(PrintPreviewDialog &w)
    {
        auto *action = w.findChild<QAction *>(u"btnWord"_s);
        auto *bar = w.findChild<QToolBar *>(u"ToolBar1"_s);
        if (!action || !bar)
            return nullptr;
        return qobject_cast<QToolButton *>(bar->widgetForAction(action));
    }

    static QString documentText(const QString &file)
    {
        DocxDocument doc;
        EXPECT_EQ(doc.load(file), QString());
        QStringList all;
        for (const QString &part : doc.editedParts())
            all << doc.paragraphTexts(part);
        return all.join(u'\n');
    }

    // A talk transcript with a short body, as the editor hands it to the preview.
    static Transcript talkTranscript()
    {
        Transcript t;
        t.title = u"关于与张三核实情况的笔录"_s;
        t.category = u"谈话笔录"_s;
        t.count = u"1"_s;
        t.subject.name = u"张三"_s;
        t.paragraphs = {u"问：你的工作单位？"_s, u"答：某局办公室。"_s};
        return t;
    }

    QStringList m_opened;
    std::unique_ptr<ProgramWindows> m_windows;
};

TEST_F(PreviewWordExportTest, ThePreviewWritesItsTranscriptThroughTheTemplate)
{
    PrintPreviewDialog w(*m_session, {false, talkTranscript(), {}, 1}, m_windows.get());
    w.resize(1000, 800);
    w.show();
    QToolButton *button = wordButton(w);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());

    const QString file = path(u"导出文件/张三.docx"_s);
    FileDialogs::queueAnswer(file);
    m_messages.queueAnswer(MsgResult::Yes);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(FileDialogs::lastStartPath(), path(u"导出文件/关于与张三核实情况的笔录-张三第1次20261214103005.docx"_s));
    EXPECT_EQ(w.findChild<QLabel *>(u"lblStatusWork"_s)->text(), u"正在导出，请稍后..."_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"导出成功，是否打开导出的文件？"_s});
    EXPECT_EQ(m_opened, QStringList{file});
    const QString text = documentText(file);
    EXPECT_TRUE(text.contains(u"某某市纪律检查委员会"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"张三"_s));
    EXPECT_TRUE(text.contains(u"某局办公室。"_s));
    EXPECT_FALSE(text.contains(u'#')) << text.toStdString();
}

// With no program on the desktop that opens it, the user learns where the file is.
TEST_F(PreviewWordExportTest, AFileThatCannotBeOpenedIsReportedWithItsPlace)
{
    setShellOpenHandler([this](const QString &p) {
        m_opened << p;
        return false;
    });
    PrintPreviewDialog w(*m_session, {false, talkTranscript(), {}, 1}, m_windows.get());
    w.resize(1000, 800);
    w.show();
    QToolButton *button = wordButton(w);
    ASSERT_NE(button, nullptr);
    const QString file = path(u"导出文件/张三.docx"_s);
    FileDialogs::queueAnswer(file);
    m_messages.queueAnswer(MsgResult::Yes);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(m_opened, QStringList{file});
    ASSERT_EQ(m_messages.texts().size(), 2) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(m_messages.texts()[0], u"导出成功，是否打开导出的文件？"_s);
    EXPECT_TRUE(m_messages.texts()[1].startsWith(u"无法打开导出的文件"_s)) << m_messages.texts()[1].toStdString();
    EXPECT_TRUE(m_messages.texts()[1].contains(file)) << m_messages.texts()[1].toStdString();
    EXPECT_TRUE(QFile::exists(file));
}

// A name ending in .doc gets the Word 97 format, written by LibreOffice.
TEST_F(PreviewWordExportTest, ADocNameWritesTheWord97Format)
{
    if (OfficeConvert::findProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    PrintPreviewDialog w(*m_session, {false, talkTranscript(), {}, 1}, m_windows.get());
    w.resize(1000, 800);
    w.show();
    QToolButton *button = wordButton(w);
    ASSERT_NE(button, nullptr);
    const QString file = path(u"导出文件/张三.doc"_s);
    FileDialogs::queueAnswer(file);
    m_messages.queueAnswer(MsgResult::No);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(), QStringList{u"导出成功，是否打开导出的文件？"_s});
    QFile doc(file);
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    EXPECT_EQ(doc.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    EXPECT_FALSE(QFile::exists(file + u"x"_s));
    // Read back through LibreOffice, the text is there.
    const QString back = path(u"back.docx"_s);
    ASSERT_EQ(OfficeConvert::toDocx(file, back), QString());
    const QString text = documentText(back);
    EXPECT_TRUE(text.contains(u"某局办公室。"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"张三"_s)) << text.toStdString();
}

TEST_F(PreviewWordExportTest, TheBlankFormLeavesEveryTranscriptPlaceholderBlank)
{
    BlankFormPreviewDialog w(*m_session, u"询问笔录"_s, 1, m_windows.get());
    w.resize(1000, 800);
    w.show();
    QToolButton *button = wordButton(w);
    ASSERT_NE(button, nullptr);
    const QString file = path(u"导出文件/空白.docx"_s);
    FileDialogs::queueAnswer(file);
    m_messages.queueAnswer(MsgResult::No);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(FileDialogs::lastStartPath(), path(u"导出文件/空白笔录20261214103005.docx"_s));
    EXPECT_TRUE(m_opened.isEmpty());
    const QString text = documentText(file);
    EXPECT_TRUE(text.contains(u"某某市纪律检查委员会"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"询问笔录"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u'#')) << text.toStdString();
}

TEST_F(PreviewWordExportTest, WithoutAnExporterTheCommandIsHidden)
{
    BlankFormPreviewDialog w(*m_session, u"谈话笔录"_s, 1);
    w.show();
    EXPECT_FALSE(w.findChild<QAction *>(u"btnWord"_s)->isVisible());
}

} // namespace
