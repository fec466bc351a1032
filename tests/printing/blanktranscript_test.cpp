#include "keyinput.h"
#include "testhome.h"

#include "printing/ui/blankformpreviewdialog.h"
#include "printing/ui/blanktranscriptwindow.h"
#include "printing/ui/pagepreview.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class BlankWindowTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        BlankTranscriptWindow::previewShower() = [this](QDialog *d) {
            m_shown = qobject_cast<BlankFormPreviewDialog *>(d);
        };
    }
    void TearDown() override
    {
        BlankTranscriptWindow::previewShower() = [](QDialog *d) { d->exec(); };
        TestHome::TearDown();
    }
    QPointer<BlankFormPreviewDialog> m_shown;
};

TEST_F(BlankWindowTest, OpensTheBlankPreviewOfTheChosenKind)
{
    QPointer<BlankTranscriptWindow> w = new BlankTranscriptWindow(*m_session);
    w->show();
    auto *kind = w->findChild<QComboBox *>(QStringLiteral("cmbBLLB"));
    EXPECT_EQ(kind->currentText(), QStringLiteral("谈话笔录"));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("edtYS"))->text(), QStringLiteral("1"));

    kind->setCurrentIndex(-1);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("请选择笔录类别！"));
    EXPECT_TRUE(m_shown.isNull());

    kind->setCurrentIndex(kind->findText(QStringLiteral("询问笔录")));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    ASSERT_FALSE(m_shown.isNull());
    EXPECT_TRUE(m_shown->pages().ok);
    EXPECT_GE(m_shown->preview()->pageCount(), 1);
    EXPECT_EQ(m_shown->pages().style.blmc, QStringLiteral("询问笔录"));

    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnExit")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

// Page count, Enter to the kind, Alt+P to print and Escape to close: the
// window is worked without the mouse.
TEST_F(BlankWindowTest, IsWorkedWithTheKeyboardAlone)
{
    QPointer<BlankTranscriptWindow> w = new BlankTranscriptWindow(*m_session);
    ASSERT_TRUE(showActive(w));
    auto *pages = w->findChild<QLineEdit *>(QStringLiteral("edtYS"));
    pages->setFocus();
    pages->selectAll();
    QTest::keyClicks(pages, QStringLiteral("2"));
    QTest::keyClick(pages, Qt::Key_Return);
    auto *kind = w->findChild<QComboBox *>(QStringLiteral("cmbBLLB"));
    EXPECT_TRUE(kind->hasFocus());
    QTest::keyClick(kind, Qt::Key_P, Qt::AltModifier);
    QTest::qWait(250); // the button is pressed after a short animation
    ASSERT_FALSE(m_shown.isNull());
    EXPECT_GE(m_shown->preview()->pageCount(), 2);
    delete m_shown.data();

    QTest::keyClick(kind, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

} // namespace
