#include "docxfixture.h"
#include "filebytes.h"
#include "keyinput.h"

#include "documents/lokevents.h"
#include "documents/lokviewgeometry.h"
#include "documents/ui/documentview.h"
#include "documents/ui/lokcanvas.h"
#include "documents/ui/lokdocumentview.h"
#include "documents/ui/lokformatbar.h"
#include "documents/ui/lokruntime.h"
#include "office/docxdocument.h"
#include "office/docxpackage.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The text of the main part of a saved document, one entry per paragraph.
QStringList savedParagraphs(const QString &path)
{
    DocxDocument document;
    EXPECT_EQ(document.load(path), QString());
    return document.paragraphTexts(QStringLiteral("word/document.xml"));
}

// Saves the document and waits until the save is done; false with the reason
// when it failed.
bool saveAndWait(DocumentView *view, const QString &path, QString *error)
{
    QSignalSpy finished(view, &DocumentView::saveFinished);
    view->startSave(path);
    if (finished.isEmpty() && !finished.wait(30000)) {
        *error = QStringLiteral("the save did not finish");
        return false;
    }
    *error = finished.first().at(1).toString();
    return finished.first().at(0).toBool();
}

void commitText(QWidget *widget, const QString &text)
{
    QInputMethodEvent composing(QStringLiteral("tanhua"), {});
    QApplication::sendEvent(widget, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

} // namespace

TEST(LokEvents, MapsQtKeysToEngineKeys)
{
    using namespace LokEvents;
    struct Case
    {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, KeyA},
        {Qt::Key_Z, Qt::ControlModifier, (KeyA + 25) | ModCtrl},
        {Qt::Key_7, Qt::NoModifier, KeyNum0 + 7},
        {Qt::Key_Return, Qt::NoModifier, KeyReturn},
        {Qt::Key_Enter, Qt::KeypadModifier, KeyReturn},
        {Qt::Key_Backspace, Qt::NoModifier, KeyBackspace},
        {Qt::Key_Delete, Qt::NoModifier, KeyDelete},
        {Qt::Key_Left, Qt::ShiftModifier, KeyLeft | ModShift},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, KeyEnd | ModCtrl | ModShift},
        {Qt::Key_PageDown, Qt::NoModifier, KeyPageDown},
        {Qt::Key_Backtab, Qt::ShiftModifier, KeyTab | ModShift},
        {Qt::Key_F12, Qt::AltModifier, (KeyF1 + 11) | ModAlt},
        {Qt::Key_Shift, Qt::ShiftModifier, 0},
        {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyCode(c.qtKey, c.modifiers), c.expected) << std::hex << c.qtKey;

    EXPECT_EQ(charCode(QStringLiteral("a"), Qt::NoModifier), int(u'a'));
    EXPECT_EQ(charCode(QStringLiteral("谈"), Qt::NoModifier), int(u'谈'));
    EXPECT_EQ(charCode(QStringLiteral("\r"), Qt::NoModifier), 13);
    EXPECT_EQ(charCode(QStringLiteral("\x01"), Qt::ControlModifier), 0);
    EXPECT_EQ(charCode(QStringLiteral("\b"), Qt::NoModifier), 0);
    EXPECT_EQ(charCode(QString(), Qt::NoModifier), 0);
}

TEST(LokEvents, TellsTheCommandKeysFromTyping)
{
    using LokEvents::Command;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    struct Case
    {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        Command expected;
    };
    const Case cases[] = {
        {Qt::Key_Plus, ctrl | shift, Command::ZoomIn},
        {Qt::Key_Equal, ctrl, Command::ZoomIn},
        {Qt::Key_Minus, ctrl, Command::ZoomOut},
        {Qt::Key_0, ctrl | Qt::KeypadModifier, Command::ZoomReset},
        {Qt::Key_Z, ctrl, Command::Undo},
        {Qt::Key_Z, ctrl | shift, Command::Redo},
        {Qt::Key_Y, ctrl, Command::Redo},
        {Qt::Key_A, ctrl, Command::SelectAll},
        {Qt::Key_C, ctrl, Command::Copy},
        {Qt::Key_Insert, ctrl, Command::Copy},
        {Qt::Key_X, ctrl, Command::Cut},
        {Qt::Key_Delete, shift, Command::Cut},
        {Qt::Key_V, ctrl, Command::Paste},
        {Qt::Key_Insert, shift, Command::Paste},
        {Qt::Key_Z, Qt::NoModifier, Command::None},
        {Qt::Key_C, ctrl | Qt::AltModifier, Command::None},
        {Qt::Key_Delete, Qt::NoModifier, Command::None},
        {Qt::Key_Y, ctrl | shift, Command::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LokEvents::command(c.qtKey, c.modifiers), c.expected) << std::hex << c.qtKey << " " << c.modifiers;
}

TEST(LokEvents, ReadsCommandStatesPageStatusAndFonts)
{
    LokEvents::CommandState state;
    ASSERT_TRUE(LokEvents::commandState(".uno:Bold=true", &state));
    EXPECT_EQ(state.command, QStringLiteral(".uno:Bold"));
    EXPECT_TRUE(LokEvents::isOn(state.value));
    ASSERT_TRUE(LokEvents::commandState(".uno:CharFontName=仿宋_GB2312", &state));
    EXPECT_EQ(state.value, QStringLiteral("仿宋_GB2312"));
    ASSERT_TRUE(LokEvents::commandState(R"({"commandName":".uno:Undo","state":"disabled"})", &state));
    EXPECT_EQ(state.command, QStringLiteral(".uno:Undo"));
    EXPECT_FALSE(LokEvents::isOn(state.value));
    EXPECT_FALSE(LokEvents::commandState("Bold=true", &state));
    EXPECT_FALSE(LokEvents::commandState("{\"x\":1}", &state));

    const struct
    {
        const char *text;
        int page;
        int count;
    } pages[] = {{"Page 2 of 5", 2, 5}, {"第 2 页，共 5 页", 2, 5}, {"Page 1 of 3 (Page 1)", 1, 3},
                 {"Page 4", 0, 0},      {"Page 6 of 5", 0, 0},      {"", 0, 0}};
    for (const auto &c : pages) {
        int page = 0;
        int count = 0;
        const bool ok = LokEvents::pageStatus(QString::fromUtf8(c.text), &page, &count);
        EXPECT_EQ(ok, c.page > 0) << c.text;
        if (ok) {
            EXPECT_EQ(page, c.page) << c.text;
            EXPECT_EQ(count, c.count) << c.text;
        }
    }

    const QStringList fonts = LokEvents::fontNames(
        R"({"commandName":".uno:CharFontName","commandValues":{"Noto Sans":[],"黑体":[],"Arial":[]}})");
    EXPECT_EQ(fonts.first(), QStringLiteral("仿宋_GB2312"));
    EXPECT_EQ(fonts.count(QStringLiteral("黑体")), 1);
    EXPECT_EQ(fonts.mid(fonts.size() - 2), (QStringList{QStringLiteral("Arial"), QStringLiteral("Noto Sans")}));

    EXPECT_EQ(LokEvents::command(Qt::Key_B, Qt::ControlModifier), LokEvents::Command::Bold);
    EXPECT_EQ(LokEvents::command(Qt::Key_I, Qt::ControlModifier), LokEvents::Command::Italic);
    EXPECT_EQ(LokEvents::command(Qt::Key_U, Qt::ControlModifier), LokEvents::Command::Underline);
    EXPECT_EQ(LokEvents::command(Qt::Key_B, Qt::NoModifier), LokEvents::Command::None);
}

TEST(LokEvents, ReadsRectangleLists)
{
    using LokEvents::rectangles;
    EXPECT_EQ(rectangles("1, 2, 30, 40"), QList<QRect>{QRect(1, 2, 30, 40)});
    EXPECT_EQ(rectangles("0, 0, 10, 10, 0; 5, 6, 7, 8"), (QList<QRect>{QRect(0, 0, 10, 10), QRect(5, 6, 7, 8)}));
    EXPECT_EQ(rectangles("{\"viewId\":\"0\",\"rectangle\":\"100, 200, 0, 276\"}"),
              QList<QRect>{QRect(100, 200, 0, 276)});
    for (const char *bad : {"", "EMPTY", "1, 2, 3", "a, b, c, d", "1, 2, -3, 4", "{}", "{broken"})
        EXPECT_TRUE(rectangles(bad).isEmpty()) << bad;
    EXPECT_TRUE(LokEvents::isWholeDocument("EMPTY"));
    EXPECT_TRUE(LokEvents::isWholeDocument("EMPTY, 0"));
    EXPECT_FALSE(LokEvents::isWholeDocument("0, 0, 1, 1"));
}

TEST(LokViewGeometry, PlacesThePagesInTheViewAndStepsTheZoom)
{
    // An A4 page at 100 %: 793.7 pixels wide, in the middle of a wider view.
    LokViewGeometry wide{11906, 16838, 1.0, QSize(1000, 700), QPoint(0, 100)};
    EXPECT_NEAR(wide.origin().x(), (1000 - 11906 / 15.0) / 2, 1e-9);
    EXPECT_EQ(wide.origin().y(), -100.0);
    const QRectF square = wide.toView(QRect(0, 1500, 1500, 1500));
    EXPECT_NEAR(square.left(), wide.origin().x(), 1e-9);
    EXPECT_NEAR(square.top(), 0.0, 1e-9);
    EXPECT_NEAR(square.width(), 100.0, 1e-9);
    EXPECT_EQ(wide.toTwips(square.bottomRight()), QPoint(1500, 3000));
    EXPECT_EQ(wide.scrollRange(), QSize(0, 1123 - 700));
    EXPECT_EQ(wide.tileTwips(256, 1.0), 3840);

    // At 200 % on a screen of two device pixels a point, the page moves
    // with the horizontal scroll.
    LokViewGeometry narrow{11906, 16838, 2.0, QSize(500, 700), QPoint(50, 0)};
    EXPECT_EQ(narrow.origin(), QPointF(-50, 0));
    EXPECT_EQ(narrow.toTwips(QPointF(0, 0)), QPoint(375, 0));
    EXPECT_EQ(narrow.scrollRange(), QSize(1588 - 500, 2246 - 700));
    EXPECT_EQ(narrow.tileTwips(256, 2.0), 960);

    struct Step
    {
        double zoom;
        bool larger;
        double expected;
    };
    for (const Step &s : {Step{1.0, true, 1.25}, Step{1.1, false, 1.0}, Step{1.1, true, 1.25}, Step{3.0, true, 3.0},
                          Step{0.5, false, 0.5}, Step{0.75, false, 0.5}})
        EXPECT_DOUBLE_EQ(LokViewGeometry::nextZoom(s.zoom, s.larger), s.expected) << s.zoom << " " << s.larger;
    EXPECT_DOUBLE_EQ(LokViewGeometry::clampZoom(10), 3.0);
    EXPECT_DOUBLE_EQ(LokViewGeometry::clampZoom(0.1), 0.5);
    EXPECT_DOUBLE_EQ(LokViewGeometry::clampZoom(1.3), 1.3);
}

TEST(LokDocumentViewFactory, SaysWhyWhenTheEngineIsMissing)
{
    const QByteArray before = qgetenv("QINDRAL_LIBREOFFICE_PROGRAM");
    QTemporaryDir empty;
    qputenv("QINDRAL_LIBREOFFICE_PROGRAM", QFile::encodeName(empty.path()));
    QString why;
    QWidget parent;
    const std::unique_ptr<DocumentView> view = createEmbeddedDocumentView(&parent, &why);
    if (before.isEmpty())
        qunsetenv("QINDRAL_LIBREOFFICE_PROGRAM");
    else
        qputenv("QINDRAL_LIBREOFFICE_PROGRAM", before);
    EXPECT_EQ(view, nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("LibreOffice"))) << qPrintable(why);
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(empty.path()))) << qPrintable(why);
}

// Runs before the suite below, which would otherwise start the engine itself.
TEST(LokRuntimeStart, StartsInTheBackgroundOnceTheUserPausesWithoutBlockingTheWindows)
{
    if (!LokRuntime::unavailableReason().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed here";
    if (LokRuntime::isRunning())
        GTEST_SKIP() << "the engine runs already";
    QLineEdit edit;
    ASSERT_TRUE(showActive(&edit));
    LokRuntime::startWhenIdle(100);
    QTest::keyClick(&edit, Qt::Key_A);
    // While the user types, it waits.
    for (int i = 0; i < 8; ++i) {
        QTest::qWait(250);
        QTest::keyClick(&edit, Qt::Key_A);
        EXPECT_FALSE(LokRuntime::isStartingInBackground() || LokRuntime::isRunning()) << "key " << i;
    }
    // Then it starts, and the program goes on handling its events meanwhile.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    bool began = false;
    while (!LokRuntime::isRunning() && clock.elapsed() < 60000) {
        QTest::qWait(20);
        began = began || LokRuntime::isStartingInBackground();
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    }
    EXPECT_TRUE(began);
    ASSERT_TRUE(LokRuntime::isRunning());
    EXPECT_LT(longestGap, 500);
}

// One engine start and one document for the whole suite: starting takes seconds.
class LokDocumentViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_source = s_dir->filePath(QStringLiteral("来源.docx"));
        ASSERT_EQ(writeDocx(s_source, QStringLiteral("<w:p><w:r><w:t>原有内容</w:t></w:r></w:p>"
                                                     "<w:p><w:r><w:t>第二段</w:t></w:r></w:p>")),
                  QString());
        if (!LokRuntime::unavailableReason().isEmpty())
            return;
        QString why;
        std::unique_ptr<DocumentView> view = createEmbeddedDocumentView(nullptr, &why);
        ASSERT_NE(view, nullptr) << qPrintable(why);
        s_view = static_cast<LokDocumentView *>(view.release());
        s_view->resize(900, 700);
        ASSERT_TRUE(showActive(s_view));
        // The note shown while the engine starts, seen from a timer that runs
        // while the view waits for it.
        s_startedHere = !LokRuntime::isRunning();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *note = qobject_cast<QProgressDialog *>(w);
                if (note && note->objectName() == QStringLiteral("lokStartNote") && note->isVisible())
                    s_note = note->labelText();
            }
        });
        watch.start(20);
        s_loadOk = s_view->load(s_source, &s_loadError);
    }
    static void TearDownTestSuite()
    {
        delete s_view;
        s_view = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!s_view)
            GTEST_SKIP() << "LibreOffice is not installed here: " << qPrintable(LokRuntime::unavailableReason());
        ASSERT_TRUE(s_loadOk) << qPrintable(s_loadError);
        m_canvas = s_view->canvas();
        m_canvas->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_canvas->hasFocus(); }, 2000));
    }
    // Waits until the engine has shown the caret somewhere.
    bool waitForCaret()
    {
        return QTest::qWaitFor([this] { return !m_canvas->caret().isNull(); }, 5000);
    }
    QString savedCopy(const QString &name)
    {
        const QString path = s_dir->filePath(name);
        QString error;
        EXPECT_TRUE(saveAndWait(s_view, path, &error)) << qPrintable(error);
        return path;
    }

    // Runs action from the user-interface thread's event loop once canvas's
    // next save has begun, while the engine's worker is kept from writing the
    // file until the action lets it go on (gate) or is done.
    static void whileSaving(LokCanvas *canvas, std::function<void(QSemaphore &gate)> action)
    {
        auto gate = std::make_shared<QSemaphore>();
        // Waits no longer than a test may take, should the save never begin.
        LokRuntime::runInWorker([gate] { gate->tryAcquire(1, 60000); }, nullptr, [] {});
        auto begun = std::make_shared<bool>(false);
        QObject::connect(canvas, &LokCanvas::engineBusyChanged, canvas, [begun, action, gate](bool busy) {
            if (busy && !*begun) {
                *begun = true;
                QTimer::singleShot(0, qApp, [action, gate] {
                    action(*gate);
                    gate->release();
                });
            }
        });
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline QString s_source;
    static inline LokDocumentView *s_view = nullptr;
    static inline bool s_loadOk = false;
    static inline bool s_startedHere = false;
    static inline QString s_note;
    static inline QString s_loadError;
    LokCanvas *m_canvas = nullptr;
};

TEST_F(LokDocumentViewTest, ShowsThePageAfterLoading)
{
    if (s_startedHere) {
        EXPECT_EQ(s_note, QStringLiteral("正在启动文档编辑组件…"));
    }
    EXPECT_TRUE(LokRuntime::isRunning());
    QTest::qWait(200);
    const QImage shot = s_view->grab().toImage();
    int white = 0;
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2) {
            const int gray = qGray(shot.pixel(x, y));
            white += gray > 250;
            dark += gray < 100;
        }
    }
    // A white page with the first lines of text on it.
    EXPECT_GT(white, shot.width() * shot.height() / 4 / 4);
    EXPECT_GT(dark, 10);
    EXPECT_FALSE(s_view->isModified());
}

TEST_F(LokDocumentViewTest, TypedLatinAndChineseTextIsSavedWithBackspaceAndUndoApplied)
{
    QSignalSpy modified(s_view, &DocumentView::modified);
    QTest::keyClick(m_canvas, Qt::Key_Home, Qt::ControlModifier);
    typeText(m_canvas, QStringLiteral("Qindral"));
    commitText(m_canvas, QStringLiteral("谈话内容"));
    typeText(m_canvas, QStringLiteral("Xy"));
    QTest::keyClick(m_canvas, Qt::Key_Backspace);
    QTest::keyClick(m_canvas, Qt::Key_Backspace);
    QTest::keyClick(m_canvas, Qt::Key_Return);
    typeText(m_canvas, QStringLiteral("W"));
    QTest::keyClick(m_canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(s_view->isModified());
    EXPECT_FALSE(modified.isEmpty());

    const QString path = savedCopy(QStringLiteral("保存.docx"));
    EXPECT_FALSE(s_view->isModified());
    expectSoundDocx(path);
    const QStringList paragraphs = savedParagraphs(path);
    ASSERT_GE(paragraphs.size(), 3) << qPrintable(paragraphs.join(u'|'));
    EXPECT_EQ(paragraphs.at(0), QStringLiteral("Qindral谈话内容")) << qPrintable(paragraphs.join(u'|'));
    EXPECT_EQ(paragraphs.at(1), QStringLiteral("原有内容")) << qPrintable(paragraphs.join(u'|'));
    EXPECT_EQ(paragraphs.at(2), QStringLiteral("第二段"));
    // The source file is untouched.
    EXPECT_EQ(savedParagraphs(s_source), (QStringList{QStringLiteral("原有内容"), QStringLiteral("第二段")}));
}

TEST_F(LokDocumentViewTest, KeyPressesWithChineseTextAndPreeditReachTheDocument)
{
    QTest::keyClick(m_canvas, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(m_canvas, Qt::Key_Return);
    // A character as an input method without composition sends it, then a
    // composition that is abandoned leaves nothing behind.
    typeText(m_canvas, QStringLiteral("询问"));
    // A character outside the basic plane has no key of its own.
    commitText(m_canvas, QStringLiteral("𠮷"));
    QInputMethodEvent composing(QStringLiteral("bilu"), {});
    QApplication::sendEvent(m_canvas, &composing);
    EXPECT_EQ(m_canvas->preedit(), QStringLiteral("bilu"));
    EXPECT_TRUE(static_cast<QWidget *>(m_canvas)->inputMethodQuery(Qt::ImEnabled).toBool());
    QInputMethodEvent abandon;
    QApplication::sendEvent(m_canvas, &abandon);
    EXPECT_EQ(m_canvas->preedit(), QString());
    const QStringList paragraphs = savedParagraphs(savedCopy(QStringLiteral("按键.docx")));
    ASSERT_FALSE(paragraphs.isEmpty());
    EXPECT_EQ(paragraphs.last(), QStringLiteral("询问𠮷")) << qPrintable(paragraphs.join(u'|'));
}

TEST_F(LokDocumentViewTest, SelectionGoesToTheClipboardAndPasteInsertsIt)
{
    QTest::keyClick(m_canvas, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(m_canvas, Qt::Key_Return);
    typeText(m_canvas, QStringLiteral("ABC"));
    QTest::keyClick(m_canvas, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_canvas->selection().isEmpty(); }, 5000));
    QTest::keyClick(m_canvas, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ABC"));

    QTest::keyClick(m_canvas, Qt::Key_End);
    QGuiApplication::clipboard()->setText(QStringLiteral("粘贴的文字"));
    QTest::keyClick(m_canvas, Qt::Key_V, Qt::ControlModifier);
    const QStringList paragraphs = savedParagraphs(savedCopy(QStringLiteral("剪贴板.docx")));
    ASSERT_FALSE(paragraphs.isEmpty());
    EXPECT_EQ(paragraphs.last(), QStringLiteral("ABC粘贴的文字")) << qPrintable(paragraphs.join(u'|'));

    // Cut takes the selection out; pasting it back (as the engine's own
    // formatted copy) twice doubles it.
    QTest::keyClick(m_canvas, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_canvas->selection().isEmpty(); }, 5000));
    QTest::keyClick(m_canvas, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ABC粘贴的文字"));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf")));
    QTest::keyClick(m_canvas, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(m_canvas, Qt::Key_V, Qt::ControlModifier);
    const QStringList after = savedParagraphs(savedCopy(QStringLiteral("剪切.docx")));
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.last(), QStringLiteral("ABC粘贴的文字ABC粘贴的文字")) << qPrintable(after.join(u'|'));
}

TEST_F(LokDocumentViewTest, MouseClickPlacesTheCaretAndDragSelects)
{
    ASSERT_TRUE(waitForCaret());
    // A click at the start of the first line of text, then a drag to the right.
    QTest::keyClick(m_canvas, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_canvas->caret().y() < 2000; }, 5000));
    const QRect caret = m_canvas->caret();
    QTest::keyClick(m_canvas, Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([this, caret] { return m_canvas->caret().x() > caret.x(); }, 5000));
    const QRect lineEnd = m_canvas->caret();
    const QPoint start = m_canvas->viewPosition(caret.center()) + QPoint(1, 0);
    const QPoint end = m_canvas->viewPosition(lineEnd.center()) - QPoint(1, 0);
    QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    ASSERT_TRUE(QTest::qWaitFor([this, caret] { return qAbs(m_canvas->caret().x() - caret.x()) < 60; }, 5000))
        << m_canvas->caret().x() << " " << caret.x();
    QTest::mousePress(m_canvas->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(end), m_canvas->viewport()->mapToGlobal(QPointF(end)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_canvas->viewport(), &move);
    QTest::mouseRelease(m_canvas->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_canvas->selection().isEmpty(); }, 5000));
    QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_canvas->selection().isEmpty(); }, 5000));
}

TEST_F(LokDocumentViewTest, ZoomsWithKeysAndWheelAndScrolls)
{
    QScrollBar *vertical = m_canvas->verticalScrollBar();
    const int heightAt100 = vertical->maximum() + vertical->pageStep();
    QTest::keyClick(m_canvas, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(m_canvas->zoom(), 1.25);
    EXPECT_GT(vertical->maximum() + vertical->pageStep(), heightAt100);
    const QPoint middle = m_canvas->viewport()->rect().center();
    QWheelEvent wheel(middle, m_canvas->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_canvas->viewport(), &wheel);
    EXPECT_DOUBLE_EQ(m_canvas->zoom(), 1.0);
    QTest::keyClick(m_canvas, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(m_canvas->zoom(), 0.75);
    QTest::keyClick(m_canvas, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(m_canvas->zoom(), 1.0);

    vertical->setValue(0);
    QWheelEvent down(middle, m_canvas->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_canvas->viewport(), &down);
    EXPECT_GT(vertical->value(), 0);
    EXPECT_FALSE(QImage(s_view->grab().toImage()).isNull());
}

TEST_F(LokDocumentViewTest, EventsAreHandledAndThePageIsPaintedWhileTheEngineSaves)
{
    QTest::keyClick(m_canvas, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(waitForCaret());
    const QString target = s_dir->filePath(QStringLiteral("忙时.docx"));
    bool handledDuringSave = false;
    QImage shot;
    whileSaving(m_canvas, [&](QSemaphore &) {
        handledDuringSave = m_canvas->isEngineBusy() && s_view->isSaving() && !QFileInfo::exists(target);
        shot = s_view->grab().toImage();
    });
    QString error;
    ASSERT_TRUE(saveAndWait(s_view, target, &error)) << qPrintable(error);
    EXPECT_TRUE(handledDuringSave);
    expectSoundDocx(target);
    EXPECT_FALSE(m_canvas->isEngineBusy());
    EXPECT_FALSE(s_view->isSaving());
    // Painted from the tiles at hand: the page with its text.
    ASSERT_FALSE(shot.isNull());
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);
}

TEST_F(LokDocumentViewTest, InputGivenWhileSavingGoesIntoTheDocumentAfterTheSave)
{
    QTest::keyClick(m_canvas, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(m_canvas, Qt::Key_Return);
    typeText(m_canvas, QStringLiteral("保存前"));
    bool typedDuringSave = false;
    whileSaving(m_canvas, [&](QSemaphore &) {
        typedDuringSave = m_canvas->isEngineBusy();
        typeText(m_canvas, QStringLiteral("保存中"));
        commitText(m_canvas, QStringLiteral("输入"));
        QTest::keyClick(m_canvas, Qt::Key_Return);
        typeText(m_canvas, QStringLiteral("Z"));
    });
    const QString during = savedCopy(QStringLiteral("保存时.docx"));
    EXPECT_TRUE(typedDuringSave);
    // What came during the save is not in its file, and still to be saved.
    EXPECT_TRUE(s_view->isModified());
    const QStringList saved = savedParagraphs(during);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved.last(), QStringLiteral("保存前")) << qPrintable(saved.join(u'|'));

    const QStringList after = savedParagraphs(savedCopy(QStringLiteral("保存后.docx")));
    ASSERT_GE(after.size(), 2);
    EXPECT_EQ(after.mid(after.size() - 2), (QStringList{QStringLiteral("保存前保存中输入"), QStringLiteral("Z")}))
        << qPrintable(after.join(u'|'));
    EXPECT_FALSE(s_view->isModified());
}

TEST_F(LokDocumentViewTest, AViewClosedWhileItSavesWaitsForTheFileToBeInPlace)
{
    QString why;
    auto *other = new LokDocumentView;
    ASSERT_TRUE(other->load(s_source, &why)) << qPrintable(why);
    const QString target = s_dir->filePath(QStringLiteral("关闭时.docx"));
    bool closedWhileSaving = false;
    whileSaving(other->canvas(), [&](QSemaphore &gate) {
        closedWhileSaving = other->isSaving();
        gate.release();
        delete other;
        other = nullptr;
    });
    other->startSave(target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other == nullptr; }, 30000));
    EXPECT_TRUE(closedWhileSaving);
    expectSoundDocx(target);
    EXPECT_EQ(savedParagraphs(target), (QStringList{QStringLiteral("原有内容"), QStringLiteral("第二段")}));
    EXPECT_EQ(QDir(s_dir->path()).entryList({QStringLiteral(".qindral-*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(LokDocumentViewTest, SavingWhereNoFileCanBeWrittenFailsWithAReason)
{
    QString error;
    EXPECT_FALSE(saveAndWait(s_view, s_dir->filePath(QStringLiteral("没有的文件夹/文档.docx")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(LokDocumentViewTest, ToolBarFormatsTheSelectionAndShowsTheStateAtTheCaret)
{
    LokFormatBar *bar = s_view->formatBar();
    auto *bold = bar->findChild<QToolButton *>(QStringLiteral("tbBold"));
    auto *center = bar->findChild<QToolButton *>(QStringLiteral("tbAlignCenter"));
    auto *italic = bar->findChild<QToolButton *>(QStringLiteral("tbItalic"));
    auto *size = bar->findChild<QComboBox *>(QStringLiteral("cmbFontSize"));
    ASSERT_TRUE(bold && center && italic && size);
    QTest::keyClick(m_canvas, Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([bold] { return bold->isChecked(); }, 5000));
    QTest::mouseClick(center, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([center] { return center->isChecked(); }, 5000));
    QTest::keyClick(m_canvas, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([italic] { return italic->isChecked(); }, 5000));
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("16"));
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(m_canvas->hasFocus());
    EXPECT_TRUE(s_view->isModified());

    const QString path = savedCopy(QStringLiteral("格式.docx"));
    DocxPackage package;
    ASSERT_EQ(package.read(path), QString());
    const QString xml = QString::fromUtf8(package.part(QStringLiteral("word/document.xml"))->data);
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:b/>"))) << qPrintable(xml.left(3000));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:i/>"))) << qPrintable(xml.left(3000));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:jc w:val=\"center\"/>"))) << qPrintable(xml.left(3000));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:sz w:val=\"32\"/>"))) << qPrintable(xml.left(3000));

    // Bold again takes it off, and the button shows so.
    QTest::keyClick(m_canvas, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([bold] { return !bold->isChecked(); }, 5000));
    // The page line below the document.
    auto *status = s_view->findChild<QLabel *>(QStringLiteral("lblPageStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("第 1 页，共 1 页"));
}

TEST_F(LokDocumentViewTest, PrintsEveryPageAsTheEngineLaysItOut)
{
    // A second page.
    QTest::keyClick(m_canvas, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(m_canvas, Qt::Key_Return, Qt::ControlModifier);
    typeText(m_canvas, QStringLiteral("Second"));
    auto *status = s_view->findChild<QLabel *>(QStringLiteral("lblPageStatus"));
    EXPECT_TRUE(QTest::qWaitFor([status] { return status->text() == QStringLiteral("第 2 页，共 2 页"); }, 5000))
        << qPrintable(status->text());

    const QString pdf = s_dir->filePath(QStringLiteral("打印.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QSignalSpy finished(s_view, &LokDocumentView::printFinished);
    s_view->printTo(&printer);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.first().at(0).toBool()) << qPrintable(finished.first().at(1).toString());
    EXPECT_EQ(s_view->pageCount(), 2);
    const QByteArray bytes = fileBytes(pdf);
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page/") +
                  bytes.count("/Type /Page "),
              2);
    // The pages carry the text: dark pixels on the first page.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                                              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                              QStringLiteral("-png"), pdf, s_dir->filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        GTEST_SKIP() << "pdftoppm is not at hand";
    const QImage page(s_dir->filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 5);
}

TEST(LokDocumentViewLoad, MissingOrDamagedFilesGiveAReason)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("文本.docx"));
    writeFile(text, QByteArrayLiteral("这不是 Word 文档"));
    const QString noDocument = dir.filePath(QStringLiteral("空包.docx"));
    DocxPackage package;
    package.parts().append({QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types/>")});
    ASSERT_EQ(package.write(noDocument), QString());
    const QString truncated = dir.filePath(QStringLiteral("截断.docx"));
    ASSERT_EQ(writeDocx(truncated, QStringLiteral("<w:p/>")), QString());
    QByteArray bytes = fileBytes(truncated);
    writeFile(truncated, bytes.left(bytes.size() / 2));

    LokDocumentView view;
    for (const QString &path : {dir.filePath(QStringLiteral("没有.docx")), text, noDocument, truncated}) {
        QString error;
        EXPECT_FALSE(view.load(path, &error)) << qPrintable(path);
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << qPrintable(error);
        EXPECT_FALSE(view.isModified());
    }
    QString error;
    EXPECT_FALSE(saveAndWait(&view, dir.filePath(QStringLiteral("出.docx")), &error));
    EXPECT_FALSE(error.isEmpty());
}
