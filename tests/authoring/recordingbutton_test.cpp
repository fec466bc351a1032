#include "editorfixture.h"

#include "app/programwindows.h"
#include "subjects/capturepipeline.h"
#include "subjects/ui/recordingwindow.h"
#include "subjects/ui/recordingwindowpanel.h"

#include <QPointer>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

class RecordingButtonTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        setTestCaptureDevices(TestCaptureDevices{});
        m_windows = std::make_unique<ProgramWindows>(*m_session);
    }
    void TearDown() override
    {
        delete m_windows->openedRecording();
        m_window.reset();
        m_windows.reset();
        setTestCaptureDevices(std::nullopt);
        EditorFixture::TearDown();
    }
    std::unique_ptr<ProgramWindows> m_windows;
};

TEST_F(RecordingButtonTest, SavesSilentlyThenOpensTheWindowForTheSavedTranscript)
{
    openEditor({}, EditorRequest::Mode::New, m_windows.get());
    fillRequired();
    m_messages.clear();
    QTest::mouseClick(button("btnRecord"), Qt::LeftButton);

    RecordingWindow *w = m_windows->openedRecording();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(m_messages.texts().isEmpty()) << qPrintable(m_messages.texts().join(u'\n')); // no "保存成功"
    const QString no = m_window->currentTranscriptNo();
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(w->target().transcriptNo, no);
    EXPECT_EQ(w->target().transcriptName, u"关于与张三核实情况的笔录"_s);
    EXPECT_EQ(w->panel(1)->pipeline()->overlayText(), u"张三"_s);
    QSqlQuery q(m_session->database());
    ASSERT_TRUE(q.exec(u"select count(*) from thxx where AJBH='"_s + no + u"'"_s) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);

    // The button again brings the same window back.
    QTest::mouseClick(button("btnRecord"), Qt::LeftButton);
    EXPECT_EQ(m_windows->openedRecording(), w);
}

TEST_F(RecordingButtonTest, ARefusedSaveOpensNothing)
{
    openEditor({}, EditorRequest::Mode::New, m_windows.get());
    QTest::mouseClick(button("btnRecord"), Qt::LeftButton);
    EXPECT_EQ(m_windows->openedRecording(), nullptr);
    EXPECT_FALSE(m_messages.texts().isEmpty());
}

} // namespace
