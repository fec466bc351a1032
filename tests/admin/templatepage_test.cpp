#include "admin/ui/templatepage.h"
#include "findchild.h"

#include "admin/templatehelp.h"
#include "authoring/questiontemplate.h"
#include "core/ui/shellopen.h"
#include "documents/documentfill.h"
#include "keyinput.h"
#include "library/ui/talktemplatedialog.h"
#include "modal.h"
#include "office/transcriptwordexport.h"
#include "testhome.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TemplateHelp::Kind;

// Every placeholder that the question templates and the Word export really
// replace is listed in its tab's help with a meaning, so a placeholder added to
// the code without one fails here.
TEST(TemplateHelp, ListsEveryPlaceholderOfTheCodeWithItsMeaning)
{
    const struct
    {
        Kind kind;
        QStringList fromCode;
    } cases[] = {
        {Kind::Question, questionTemplatePlaceholders()},
        {Kind::WordExport, TranscriptWordExport::placeholderNames()},
        {Kind::Document, DocumentFill::placeholderNames()},
    };
    for (const auto &c : cases) {
        ASSERT_GT(c.fromCode.size(), 30);
        const QStringList lines = TemplateHelp::placeholderList(c.kind).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), c.fromCode.size());
        for (const QString &name : c.fromCode) {
            const QString meaning = TemplateHelp::meaning(name);
            EXPECT_FALSE(meaning.isEmpty()) << qPrintable(name);
            EXPECT_TRUE(lines.contains(name + u"  --"_s + meaning)) << qPrintable(name);
        }
    }
    // The tables differ: each tab lists its own.
    EXPECT_TRUE(TemplateHelp::placeholders(Kind::WordExport).contains(u"#yyyymmdd"_s));
    EXPECT_TRUE(TemplateHelp::placeholders(Kind::WordExport).contains(u"#KN"_s));
    EXPECT_FALSE(TemplateHelp::placeholders(Kind::Question).contains(u"#KN"_s));
    EXPECT_TRUE(TemplateHelp::placeholders(Kind::Question).contains(u"#THDX_CYM"_s));
    EXPECT_TRUE(TemplateHelp::placeholderList(Kind::Question).contains(u"#DWQC  --单位全称\n"_s));
    // A longer placeholder is listed before the shorter one it begins with, as replaced.
    const QStringList word = TemplateHelp::placeholders(Kind::WordExport);
    EXPECT_LT(word.indexOf(u"#DWQC"_s), word.indexOf(u"#DW"_s));
    EXPECT_LT(word.indexOf(u"#THDX_RDNY"_s), word.indexOf(u"#THDX_RDN"_s));
    // Documents list the birth date placeholders of both cases, person found or not.
    const QStringList document = TemplateHelp::placeholders(Kind::Document);
    EXPECT_TRUE(document.contains(u"#THDX_CSRQ"_s) && document.contains(u"#CSRQ"_s));
    EXPECT_TRUE(document.contains(u"#GRQK"_s));
    EXPECT_LT(document.indexOf(u"#DW1"_s), document.indexOf(u"#DW"_s));
}

TEST(TemplateHelp, WordTextsNameTheWordProcessorsNeeded)
{
    for (Kind kind : {Kind::WordExport, Kind::Document}) {
        const QString text = TemplateHelp::helpText(kind);
        EXPECT_TRUE(text.contains(u"WPS 2013"_s));
        EXPECT_TRUE(text.contains(u"OFFICE WORD 2010"_s));
    }
    EXPECT_TRUE(TemplateHelp::helpText(Kind::Question).contains(u"答"_s));
    EXPECT_TRUE(TemplateHelp::helpText(Kind::Question).contains(u"zdxx.ini"_s));
    EXPECT_TRUE(TemplateHelp::helpText(Kind::Document).contains(u"zdxx.ini"_s));
}

class TemplatePageTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        setShellOpenHandler([this](const QString &path) {
            m_opened.append(path);
            return true;
        });
        m_page = std::make_unique<TemplatePage>(*m_session);
        ASSERT_TRUE(showActive(m_page.get()));
    }
    void TearDown() override
    {
        m_page.reset();
        setShellOpenHandler({});
        TestHome::TearDown();
    }
    QPushButton *button(const QString &name) const { return findControl<QPushButton>(m_page.get(), name); }

    std::unique_ptr<TemplatePage> m_page;
    QStringList m_opened;
};

TEST_F(TemplatePageTest, ShowsTheNoteTabsAndButtons)
{
    bool noteFound = false;
    for (const QLabel *label : m_page->findChildren<QLabel *>())
        noteFound = noteFound || label->text() == u"点击按钮进入模板文件夹，按照下述规则修改模板文件。"_s;
    EXPECT_TRUE(noteFound);
    QTabWidget *tabs = findControl<QTabWidget>(m_page.get(), u"pcHelp"_s);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), u"提问模板设置"_s);
    EXPECT_EQ(tabs->tabText(1), u"导出WORD文件模板设置"_s);
    EXPECT_EQ(tabs->tabText(2), u"呈报文件模板设置"_s);
    EXPECT_EQ(findControl<QPlainTextEdit>(m_page.get(), u"memExportHelp"_s)->toPlainText(),
              TemplateHelp::helpText(Kind::WordExport));
    EXPECT_EQ(button(u"btnBrowseExport"_s)->text(), u"浏览导出WORD文件模版"_s);
    EXPECT_EQ(button(u"btnBrowseDocument"_s)->text(), u"浏览呈报文件模版"_s);
    EXPECT_EQ(button(u"btnBrowseQuestion"_s)->text(), u"浏览提问模版"_s);
    EXPECT_EQ(button(u"btnManageQuestion"_s)->text(), u"管理提问模版"_s);
    EXPECT_EQ(button(u"btnExit"_s)->text(), u"退出"_s);
}

// The browse buttons, reached and pressed with the keyboard, open the three
// template folders of the program folder.
TEST_F(TemplatePageTest, BrowseButtonsOpenTheTemplateFoldersFromTheKeyboard)
{
    const struct
    {
        QString button;
        QString folder;
    } cases[] = {
        {u"btnBrowseExport"_s, u"导出模板"_s},
        {u"btnBrowseDocument"_s, u"呈报模板"_s},
        {u"btnBrowseQuestion"_s, u"提问模板"_s},
    };
    for (const auto &c : cases) {
        QPushButton *b = button(c.button);
        b->setFocus();
        ASSERT_TRUE(b->hasFocus());
        QTest::keyClick(b, Qt::Key_Space);
        ASSERT_FALSE(m_opened.isEmpty()) << qPrintable(c.button);
        EXPECT_EQ(m_opened.takeLast(), path(c.folder));
    }
    // Tab moves from the help text on to the buttons.
    QPlainTextEdit *help = findControl<QPlainTextEdit>(m_page.get(), u"memQuestionHelp"_s);
    help->setFocus();
    QTest::keyClick(help, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(u"btnBrowseExport"_s));
}

TEST_F(TemplatePageTest, ManageOpensTheTalkTemplateWindowModally)
{
    QString seen;
    bool modal = false;
    onNextModal<TalkTemplateDialog>([&](TalkTemplateDialog *w) {
        seen = w->windowTitle();
        modal = w->isModal();
        w->close();
    });
    QPushButton *manage = button(u"btnManageQuestion"_s);
    manage->setFocus();
    QTest::keyClick(manage, Qt::Key_Space);
    EXPECT_EQ(seen, u"谈话模板管理"_s);
    EXPECT_TRUE(modal);
}

TEST_F(TemplatePageTest, ExitLeavesThePage)
{
    QSignalSpy exits(m_page.get(), &TemplatePage::exitRequested);
    TemplatePage *page = m_page.release();
    QPointer<TemplatePage> alive(page);
    QTest::mouseClick(findControl<QPushButton>(page, u"btnExit"_s), Qt::LeftButton);
    EXPECT_EQ(exits.count(), 1);
    QTest::qWait(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

} // namespace
