#include "documents/ui/documentnamedialog.h"
#include "documents/ui/documentquerypage.h"
#include "documents/ui/documentrequestpage.h"
#include "documents/ui/documenttemplatedialog.h"
#include "documents/ui/documentview.h"
#include "documents/ui/documentwindow.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/ui/filedialogs.h"
#include "core/ui/shellopen.h"
#include "documents/documentstore.h"
#include "docxfixture.h"
#include "findchild.h"
#include "keyinput.h"
#include "library/keyliststore.h"
#include "modal.h"
#include "office/docxdocument.h"
#include "office/embeddeddocument.h"
#include "office/officeconvert.h"
#include "testhome.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

void click(const QWidget *window, const QString &name)
{
    auto *b = findControl<QAbstractButton>(window, name);
    ASSERT_NE(b, nullptr) << qPrintable(name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void clickRow(QTableView *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList docxTexts(const QString &path)
{
    DocxDocument doc;
    EXPECT_EQ(doc.load(path), QString()) << qPrintable(path);
    return doc.paragraphTexts(u"word/document.xml"_s);
}

QString paragraph(const QString &text)
{
    return u"<w:p><w:r><w:t>"_s + text + u"</w:t></w:r></w:p>"_s;
}

QStringList column(QTableView *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, c).data().toString();
    return out;
}

// Stands in for the embedded editor: remembers what it loaded, takes a key
// typed into it as an edit, and writes a document of its own when asked to
// save, at once or, when held, once told.
class FakeView : public DocumentView
{
public:
    explicit FakeView(QWidget *parent) : DocumentView(parent) { setFocusPolicy(Qt::StrongFocus); }
    bool load(const QString &docxPath, QString *) override
    {
        loaded = docxPath;
        return true;
    }
    void startSave(const QString &docxPath) override
    {
        ++saves;
        pending = docxPath;
        if (!held)
            finishSave();
    }
    void finishSave()
    {
        const QString error = writeDocx(std::exchange(pending, QString()), paragraph(u"内嵌编辑的内容"_s));
        dirty = dirty && !error.isEmpty();
        Q_EMIT saveFinished(error.isEmpty(), error);
    }
    bool isSaving() const override { return !pending.isEmpty(); }
    bool isModified() const override { return dirty; }
    bool canPrint() const override { return true; }
    void print() override { ++prints; }
    QString loaded;
    int prints = 0;
    QString pending;
    bool held = false;
    bool dirty = false;
    int saves = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->text().isEmpty() || !event->text().front().isPrint()) {
            DocumentView::keyPressEvent(event);
            return;
        }
        dirty = true;
        Q_EMIT modified();
    }
};

class DocumentWindows : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_db = m_session->database();
        m_session->user.number = u"admin"_s;
        m_session->unit.name = u"某某市纪律检查委员会"_s;
        m_session->unit.shortName = u"市纪委"_s;
        ASSERT_TRUE(Db::exec(m_db,
                             u"insert into RYXX(RYBH, THDX_XM, THDX_XB, THDX_SFZM, THDX_GZDW, THDX_CSRQ) "
                             "values('P1', '张三', '男', '320102197003051234', '某某局', '1970-03-05 00:00:00')"_s));
        ASSERT_TRUE(Db::exec(m_db, u"insert into RYXX(RYBH, THDX_XM, THDX_XB) values('P2', '李四', '女')"_s));
        DocumentWindow::setWordProcessorProbe([] { return true; });
        setShellOpenHandler([this](const QString &path) {
            m_opened << path;
            return true;
        });
        Clock::setFixed(QDateTime(QDate(2024, 3, 18), QTime(10, 0)));
    }
    void TearDown() override
    {
        DocumentWindow::setWordProcessorProbe({});
        setShellOpenHandler({});
        m_db = {};
        TestHome::TearDown();
    }
    // No embedded editor: the documents are edited outside the window.
    const DocumentViewFactory m_noView = [](QWidget *, QString *whyNot) {
        *whyNot = u"本机未安装文档编辑组件。"_s;
        return std::unique_ptr<DocumentView>();
    };

    // Stores a document of a person as the document window would.
    StoredDocument storeDocument(const QString &rybh, const QString &name, const QString &text)
    {
        const QString file = QDir(m_dir.path()).filePath(u"stored.docx"_s);
        EXPECT_EQ(writeDocx(file, paragraph(text)), QString());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        StoredDocument d;
        d.rybh = rybh;
        d.wjm = name;
        d.wjnr = EmbeddedDocument::encode({EmbeddedDocument::Kind::Docx, f.readAll()});
        EXPECT_TRUE(DocumentStore::store(m_db, d, Clock::today()));
        return d;
    }
    QStringList storedTexts(const QString &xh)
    {
        StoredDocument d;
        bool found = false;
        EXPECT_TRUE(DocumentStore::load(m_db, xh, &d, &found));
        EmbeddedDocument::Content content;
        QString error;
        EXPECT_TRUE(EmbeddedDocument::decode(d.wjnr, &content, &error)) << qPrintable(error);
        const QString out = QDir(m_dir.path()).filePath(u"check.docx"_s);
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.bytes);
        f.close();
        return docxTexts(out);
    }
    int rows(const QString &sql = u"select count(*) from WSBG"_s) { return Db::scalar(m_db, sql).toInt(); }
    // Views that are FakeViews, the last one made in m_view.
    DocumentViewFactory fakeViews()
    {
        return [this](QWidget *parent, QString *) {
            auto v = std::make_unique<FakeView>(parent);
            m_view = v.get();
            return std::unique_ptr<DocumentView>(std::move(v));
        };
    }
    // A question the window asked, with its buttons.
    bool asked(const QString &part, MsgButtons buttons)
    {
        for (const MessageRequest &r : m_messages.shown())
            if (r.text.contains(part) && r.buttons == buttons)
                return true;
        return false;
    }
    void pickPerson(QWidget *page, const QString &name)
    {
        auto *edit = findControl<QLineEdit>(page, u"edtXM"_s);
        edit->clear();
        typeText(edit, name + u'\n');
        clickRow(findControl<QTableView>(page, u"grdPerson"_s), 0);
    }

    QSqlDatabase m_db;
    QStringList m_opened;
    FakeView *m_view = nullptr;
};

TEST_F(DocumentWindows, RequestFillsEditsOutsideAndStoresTwiceIntoOneRow)
{
    DocumentRequestPage page(*m_session, m_noView);
    ASSERT_TRUE(showActive(&page));
    EXPECT_EQ(page.templateNames().first(), u"立案决定书.docx"_s);
    EXPECT_EQ(page.templateNames().size(), 5);
    pickPerson(&page, u"张三"_s);
    EXPECT_EQ(page.selectedPersonNumber(), u"P1"_s);
    click(&page, u"rbTemplate0"_s);

    bool ran = false;
    onNextModal<DocumentWindow>([&](DocumentWindow *w) {
        ran = true;
        EXPECT_TRUE(findControl<QLabel>(w, u"lblNote"_s)->text().contains(u"本机未安装文档编辑组件。"_s));
        click(w, u"btnExternal"_s);
        EXPECT_EQ(m_opened, QStringList{w->workingFile()});
        const QString filled = docxTexts(w->workingFile()).join(u'\n');
        EXPECT_TRUE(filled.contains(u"张三（男，1970年3月生"_s)) << qPrintable(filled);
        EXPECT_TRUE(filled.contains(u"2024年3月18日"_s));
        // The word processor saves the edited document over the file.
        ASSERT_EQ(writeDocx(w->workingFile(), paragraph(u"张三立案决定书（已修改）"_s)), QString());

        onNextModal<DocumentNameDialog>([](DocumentNameDialog *d) {
            EXPECT_EQ(findControl<QLineEdit>(d, u"edtWJM"_s)->text(), u"立案决定书.docx"_s);
            auto *wh = findControl<QLineEdit>(d, u"edtWH"_s);
            EXPECT_EQ(wh->text(), QString());
            typeText(wh, u" 市纪立〔2024〕1号 "_s);
            click(d, u"btnOK"_s);
        });
        click(w, u"tbSaveDB"_s);
        EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
        EXPECT_EQ(w->documentNumber(), u"WS20240318001"_s);

        onNextModal<DocumentNameDialog>([](DocumentNameDialog *d) {
            EXPECT_EQ(findControl<QLineEdit>(d, u"edtWH"_s)->text(), u"市纪立〔2024〕1号"_s);
            QTest::keyClick(findControl<QLineEdit>(d, u"edtBZ"_s), Qt::Key_Return);
        });
        click(w, u"tbSaveDB"_s);
        click(w, u"tbClose"_s);
    });
    click(&page, u"btnCQ"_s);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(findControl<QLabel>(&page, u"lblBusy"_s)->isVisible());

    EXPECT_EQ(rows(), 1);
    StoredDocument d;
    bool found = false;
    ASSERT_TRUE(DocumentStore::load(m_db, u"WS20240318001"_s, &d, &found));
    ASSERT_TRUE(found);
    EXPECT_EQ(d.rybh, u"P1"_s);
    EXPECT_EQ(d.wjm, u"立案决定书.docx"_s);
    EXPECT_EQ(d.wh, u"市纪立〔2024〕1号"_s);
    EXPECT_EQ(d.yhbh, u"admin"_s);
    EXPECT_EQ(storedTexts(d.xh), QStringList{u"张三立案决定书（已修改）"_s});
}

TEST_F(DocumentWindows, RequestChecksPersonTemplateAndFileAndTakesOtherFiles)
{
    DocumentRequestPage page(*m_session, m_noView);
    ASSERT_TRUE(showActive(&page));
    click(&page, u"btnCQ"_s);
    EXPECT_EQ(m_messages.lastText(), u"请先选择人员，然后选择文书模板！"_s);
    pickPerson(&page, u"张三"_s);
    click(&page, u"btnCQ"_s);
    EXPECT_EQ(m_messages.lastText(), u"请选择文书模板！"_s);

    // A template file gone from the folder: the message, no window, the program goes on.
    ASSERT_TRUE(QFile::remove(path(u"呈报模板/谈话通知书.docx"_s)));
    click(&page, u"rbTemplate1"_s);
    click(&page, u"btnCQ"_s);
    EXPECT_EQ(m_messages.lastText(), tableMessageText(26, u"文件不存在!"_s));
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A file outside the template folder is filled the same way.
    const QString other = QDir(m_dir.path()).filePath(u"CS9外部报告.docx"_s);
    ASSERT_EQ(writeDocx(other, paragraph(u"#THDX_XM的报告（#CSRQ）"_s)), QString());
    FileDialogs::queueAnswer(other);
    bool ran = false;
    onNextModal<DocumentWindow>([&](DocumentWindow *w) {
        ran = true;
        EXPECT_EQ(w->templateName(), other);
        EXPECT_EQ(docxTexts(w->workingFile()), QStringList{u"张三的报告（#CSRQ）"_s});
        QTest::keyClick(w, Qt::Key_Escape);
    });
    click(&page, u"btnCQOther"_s);
    EXPECT_TRUE(ran);
    EXPECT_EQ(rows(), 0);
}

TEST_F(DocumentWindows, EmbeddedViewEditsTheFilledFileAndSavesItOnStoreAndSaveAs)
{
    FakeView *view = nullptr;
    const DocumentViewFactory views = [&view](QWidget *parent, QString *) {
        auto v = std::make_unique<FakeView>(parent);
        view = v.get();
        return std::unique_ptr<DocumentView>(std::move(v));
    };
    DocumentWindow w(*m_session, views);
    ASSERT_TRUE(w.openTemplate(u"谈话通知书.docx"_s, u"P2"_s));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->loaded, w.workingFile());
    EXPECT_TRUE(docxTexts(w.workingFile()).contains(u"李四同志："_s));
    EXPECT_FALSE(findControl<QPushButton>(&w, u"btnExternal"_s)->isVisible());
    ASSERT_TRUE(showActive(&w));

    onNextModal<DocumentNameDialog>([](DocumentNameDialog *d) { click(d, u"btnOK"_s); });
    click(&w, u"tbSaveDB"_s);
    EXPECT_EQ(view->saves, 1);
    EXPECT_EQ(storedTexts(u"WS20240318001"_s), QStringList{u"内嵌编辑的内容"_s});

    // Save as: the proposed name in 文书另存文件, and the replace question.
    const QString target = path(u"文书另存文件/通知.docx"_s);
    QDir().mkpath(path(u"文书另存文件"_s));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    FileDialogs::queueAnswer(target);
    m_messages.queueAnswer(MsgResult::No);
    click(&w, u"tbSaveAs"_s);
    EXPECT_EQ(m_messages.lastText(), u"文件已存在,是否替换现在的文件?"_s);
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
    check.close();
    // The program asks, the file dialog does not.
    EXPECT_FALSE(FileDialogs::lastSaveConfirmedOverwrite());
    FileDialogs::queueAnswer(target);
    m_messages.queueAnswer(MsgResult::Yes);
    click(&w, u"tbSaveAs"_s);
    EXPECT_EQ(docxTexts(target), QStringList{u"内嵌编辑的内容"_s});
}

TEST_F(DocumentWindows, SavingAsOverAFileOnAFullDiskKeepsTheFileAndSaysSo)
{
    // A small disk of its own, filled up but for the old file.
    const QString disk = QDir(m_dir.path()).filePath(u"disk"_s);
    ASSERT_TRUE(QDir().mkpath(disk));
    if (QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=128k"_s, u"tmpfs"_s, disk}) != 0)
        GTEST_SKIP() << "no small disk can be mounted here";
    const auto unmount = qScopeGuard([&disk] { QProcess::execute(u"umount"_s, {disk}); });
    const QString target = QDir(disk).filePath(u"通知.docx"_s);
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write("old"), 3);
        old.close();
        QFile filler(QDir(disk).filePath(u"filler"_s));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (filler.write(QByteArray(1024, 'x')) == 1024) {
        }
    }
    DocumentWindow w(*m_session, fakeViews());
    ASSERT_TRUE(w.openTemplate(u"谈话通知书.docx"_s, u"P2"_s));
    ASSERT_TRUE(showActive(&w));
    FileDialogs::queueAnswer(target);
    m_messages.queueAnswer(MsgResult::Yes);
    click(&w, u"tbSaveAs"_s);
    const QString said = m_messages.lastText();
    EXPECT_TRUE(said.startsWith(u"保存失败!"_s)) << qPrintable(said);
    EXPECT_TRUE(said.contains(u"磁盘空间已满"_s)) << qPrintable(said);
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(target))) << qPrintable(said);
    EXPECT_TRUE(said.contains(u"原来的文件保持不变"_s)) << qPrintable(said);
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(DocumentWindows, WhileTheEditorSavesTheWindowSaysSoAndClosingWaitsForTheStore)
{
    FakeView *view = nullptr;
    const DocumentViewFactory views = [&view](QWidget *parent, QString *) {
        auto v = std::make_unique<FakeView>(parent);
        v->held = true;
        view = v.get();
        return std::unique_ptr<DocumentView>(std::move(v));
    };
    DocumentWindow w(*m_session, views);
    ASSERT_TRUE(w.openTemplate(u"谈话通知书.docx"_s, u"P2"_s));
    ASSERT_TRUE(showActive(&w));
    onNextModal<DocumentNameDialog>([](DocumentNameDialog *d) { click(d, u"btnOK"_s); });
    click(&w, u"tbSaveDB"_s);
    ASSERT_TRUE(view->isSaving());
    auto *note = findControl<QLabel>(&w, u"lblNote"_s);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), u"正在保存…"_s);
    EXPECT_FALSE(findControl<QPushButton>(&w, u"tbSaveDB"_s)->isEnabled());
    EXPECT_FALSE(findControl<QPushButton>(&w, u"tbSaveAs"_s)->isEnabled());
    EXPECT_EQ(rows(), 0);

    // Closing, by the button or Escape, waits for the save.
    click(&w, u"tbClose"_s);
    QTest::keyClick(findControl<QPushButton>(&w, u"tbClose"_s), Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.embeddedView(), view);

    view->finishSave();
    EXPECT_EQ(storedTexts(u"WS20240318001"_s), QStringList{u"内嵌编辑的内容"_s});
    EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, 5000));
    EXPECT_EQ(w.embeddedView(), nullptr);
}

TEST_F(DocumentWindows, ClosingWithUnstoredEditsAsksToStoreDropOrStay)
{
    const QString question = u"是否存储到数据库？"_s;
    {
        // Nothing typed: the window closes without a question.
        DocumentWindow w(*m_session, fakeViews());
        ASSERT_TRUE(w.openTemplate(u"谈话通知书.docx"_s, u"P2"_s));
        ASSERT_TRUE(showActive(&w));
        QTest::keyClick(m_view, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(m_messages.shown().isEmpty());
    }
    DocumentWindow w(*m_session, fakeViews());
    ASSERT_TRUE(w.openTemplate(u"谈话通知书.docx"_s, u"P2"_s));
    ASSERT_TRUE(showActive(&w));
    QTest::keyClick(m_view, Qt::Key_A);
    EXPECT_TRUE(w.hasUnstoredEdits());

    // Cancel keeps the window open, by Escape, the close button and close() alike.
    m_messages.queueAnswer(MsgResult::Cancel);
    QTest::keyClick(m_view, Qt::Key_Escape);
    EXPECT_TRUE(asked(question, MsgButtons::YesNoCancel)) << qPrintable(m_messages.texts().join(u'|'));
    EXPECT_TRUE(w.isVisible());
    m_messages.queueAnswer(MsgResult::Cancel);
    click(&w, u"tbClose"_s);
    EXPECT_TRUE(w.isVisible());
    m_messages.queueAnswer(MsgResult::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_NE(w.embeddedView(), nullptr);

    // "Store", then Escape in the name dialog: nothing is stored and the window stays.
    m_messages.queueAnswer(MsgResult::Yes);
    onNextModal<DocumentNameDialog>([](DocumentNameDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(rows(), 0);

    // "Store" with a name: stored, then closed.
    m_messages.clear();
    m_messages.queueAnswer(MsgResult::Yes);
    onNextModal<DocumentNameDialog>([](DocumentNameDialog *d) { click(d, u"btnOK"_s); });
    QTest::keyClick(m_view, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
    EXPECT_EQ(storedTexts(u"WS20240318001"_s), QStringList{u"内嵌编辑的内容"_s});
}

TEST_F(DocumentWindows, DroppingTheEditsClosesWithoutStoringAndAStoreEndsTheQuestion)
{
    {
        DocumentWindow w(*m_session, fakeViews());
        ASSERT_TRUE(w.openTemplate(u"谈话通知书.docx"_s, u"P2"_s));
        ASSERT_TRUE(showActive(&w));
        QTest::keyClick(m_view, Qt::Key_A);
        m_messages.queueAnswer(MsgResult::No);
        EXPECT_TRUE(w.close());
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(w.embeddedView(), nullptr);
    }
    DocumentWindow w(*m_session, fakeViews());
    ASSERT_TRUE(w.openTemplate(u"谈话通知书.docx"_s, u"P2"_s));
    ASSERT_TRUE(showActive(&w));
    QTest::keyClick(m_view, Qt::Key_A);
    onNextModal<DocumentNameDialog>([](DocumentNameDialog *d) { click(d, u"btnOK"_s); });
    click(&w, u"tbSaveDB"_s);
    EXPECT_EQ(rows(), 1);
    m_messages.clear();
    click(&w, u"tbClose"_s);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(m_messages.shown().isEmpty()) << qPrintable(m_messages.texts().join(u'|'));
}

TEST_F(DocumentWindows, CtrlSStoresAndCtrlPPrintsAsInAWordProcessor)
{
    DocumentWindow w(*m_session, fakeViews());
    ASSERT_TRUE(w.openTemplate(u"谈话通知书.docx"_s, u"P2"_s));
    ASSERT_TRUE(showActive(&w));
    auto *print = findControl<QPushButton>(&w, u"tbPrint"_s);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isVisible());
    QTest::keyClick(m_view, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(m_view->prints, 1);
    click(&w, u"tbPrint"_s);
    EXPECT_EQ(m_view->prints, 2);

    QTest::keyClick(m_view, Qt::Key_A);
    onNextModal<DocumentNameDialog>([](DocumentNameDialog *d) { click(d, u"btnOK"_s); });
    QTest::keyClick(m_view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(w.hasUnstoredEdits());
}

TEST_F(DocumentWindows, AnOldWordTemplateIsConvertedWhileTheWindowsGoOnWithANote)
{
    if (OfficeConvert::findProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed here";
    const QString doc = path(u"呈报模板/旧通知.doc"_s);
    ASSERT_EQ(OfficeConvert::toDoc(path(u"呈报模板/谈话通知书.docx"_s), doc), QString());
    QString noteText;
    bool noteShown = false;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"convertNote"_s && w->isVisible()) {
                noteText = qobject_cast<QProgressDialog *>(w)->labelText();
                noteShown = true;
            }
    });
    watch.start(20);
    DocumentWindow w(*m_session, fakeViews());
    last = clock.elapsed();
    ASSERT_TRUE(w.openTemplate(u"旧通知.doc"_s, u"P2"_s));
    watch.stop();
    EXPECT_TRUE(noteShown) << clock.elapsed() << " ms, longest gap " << longestGap;
    EXPECT_EQ(noteText, u"正在转换文档格式，请稍候…"_s);
    EXPECT_LT(longestGap, 500);
    EXPECT_TRUE(docxTexts(w.workingFile()).contains(u"李四同志："_s));
}

TEST_F(DocumentWindows, AReopenedDocumentIsStoredAgainUnderItsOwnName)
{
    const QString name = u"2025年第3号CFS审计通知"_s;
    const StoredDocument stored = storeDocument(u"P1"_s, name, u"原文"_s);
    DocumentWindow w(*m_session, fakeViews());
    ASSERT_TRUE(w.openStored(stored.xh, u"P1"_s));
    ASSERT_TRUE(showActive(&w));
    QTest::keyClick(m_view, Qt::Key_A);

    // Escape in the name dialog stores nothing.
    onNextModal<DocumentNameDialog>([](DocumentNameDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    click(&w, u"tbSaveDB"_s);
    EXPECT_EQ(m_view->saves, 0);
    EXPECT_EQ(storedTexts(stored.xh), QStringList{u"原文"_s});
    EXPECT_TRUE(w.hasUnstoredEdits());

    QString proposed;
    onNextModal<DocumentNameDialog>([&proposed](DocumentNameDialog *d) {
        proposed = findControl<QLineEdit>(d, u"edtWJM"_s)->text();
        QTest::keyClick(findControl<QLineEdit>(d, u"edtWJM"_s), Qt::Key_Return);
    });
    click(&w, u"tbSaveDB"_s);
    EXPECT_EQ(proposed, name);
    EXPECT_EQ(rows(), 1);
    StoredDocument again;
    bool found = false;
    ASSERT_TRUE(DocumentStore::load(m_db, stored.xh, &again, &found));
    EXPECT_EQ(again.wjm, name);
    EXPECT_EQ(storedTexts(stored.xh), QStringList{u"内嵌编辑的内容"_s});
    EXPECT_FALSE(w.hasUnstoredEdits());

    // Saved as a file, it is proposed under its own name as well.
    FileDialogs::queueAnswer(QString());
    click(&w, u"tbSaveAs"_s);
    EXPECT_EQ(QFileInfo(FileDialogs::lastStartPath()).fileName(), name + u"20240318100000.docx"_s);
}

TEST_F(DocumentWindows, QueryListsViewsAndDeletesAPersonsDocuments)
{
    storeDocument(u"P1"_s, u"立案决定书.docx"_s, u"第一份"_s);
    storeDocument(u"P1"_s, u"100%_谈话通知书.docx"_s, u"第二份"_s);
    storeDocument(u"P2"_s, u"李四's 报告.docx"_s, u"第三份"_s);
    ASSERT_TRUE(Db::exec(m_db, u"insert into RYXX(RYBH, THDX_XM) values('P3', '王五')"_s));

    DocumentQueryPage page(*m_session, m_noView);
    ASSERT_TRUE(showActive(&page));
    auto *personDocs = findControl<QTableView>(&page, u"grdPersonDocuments"_s);
    pickPerson(&page, u"张三"_s);
    EXPECT_EQ(column(personDocs, 1), (QStringList{u"100%_谈话通知书.docx"_s, u"立案决定书.docx"_s}));

    // No row clicked: the first (newest) document opens.
    QStringList opened;
    auto view = [&] {
        onNextModal<DocumentWindow>([&](DocumentWindow *w) {
            opened << docxTexts(w->workingFile());
            click(w, u"tbClose"_s);
        });
        click(&page, u"btnView1"_s);
    };
    view();
    clickRow(personDocs, 1);
    view();
    EXPECT_EQ(opened, (QStringList{u"第二份"_s, u"第一份"_s}));

    m_messages.queueAnswer(MsgResult::Cancel);
    click(&page, u"btnDelete1"_s);
    EXPECT_EQ(m_messages.lastText(), u"真的要删除吗？\n文书：立案决定书.docx（编号："_s +
                                         personDocs->model()->index(1, 0).data().toString() + u"）"_s);
    EXPECT_EQ(m_messages.shown().back().defaultButton, MsgDefault::Negative);
    EXPECT_EQ(personDocs->model()->rowCount(), 2);
    click(&page, u"btnDelete1"_s);
    EXPECT_EQ(column(personDocs, 1), QStringList{u"100%_谈话通知书.docx"_s});

    const int messagesBefore = int(m_messages.shown().size());
    pickPerson(&page, u"李四"_s);
    pickPerson(&page, u"王五"_s); // no documents: an empty list, no message
    EXPECT_EQ(personDocs->model()->rowCount(), 0);
    EXPECT_EQ(int(m_messages.shown().size()), messagesBefore);
    click(&page, u"btnView1"_s);
    EXPECT_EQ(m_messages.lastText(), u"请选择记录！"_s);
}

TEST_F(DocumentWindows, QueryFindsDocumentsByNameAndDeletesOnTheSecondTab)
{
    storeDocument(u"P1"_s, u"100%_谈话通知书.docx"_s, u"第二份"_s);
    storeDocument(u"P2"_s, u"李四's 报告.docx"_s, u"第三份"_s);
    DocumentQueryPage page(*m_session, m_noView);
    ASSERT_TRUE(showActive(&page));

    auto *tabs = findControl<QTabWidget>(&page, u"pgcQuery"_s);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(tabs->currentIndex(), 1);
    auto *found = findControl<QTableView>(&page, u"grdFoundDocuments"_s);
    auto *name = findControl<QLineEdit>(&page, u"edtWJM"_s);
    const struct
    {
        QString text;
        QStringList names;
    } cases[] = {{u"'"_s, {u"李四's 报告.docx"_s}},
                 {u"%"_s, {u"100%_谈话通知书.docx"_s}},
                 {u"_"_s, {u"100%_谈话通知书.docx"_s}},
                 {u"报告"_s, {u"李四's 报告.docx"_s}}};
    for (const auto &c : cases) {
        name->clear();
        typeText(name, c.text + u'\n');
        EXPECT_EQ(column(found, 3), c.names) << qPrintable(c.text);
    }
    EXPECT_EQ(column(found, 1), QStringList{u"李四"_s});

    // Both dates ticked, the end before the start: nothing.
    findControl<QCheckBox>(&page, u"chkFrom"_s)->setChecked(true);
    findControl<QCheckBox>(&page, u"chkTo"_s)->setChecked(true);
    findControl<QDateEdit>(&page, u"dtpTo"_s)->setDate(QDate(2024, 3, 1));
    click(&page, u"btnQuery2"_s);
    EXPECT_EQ(found->model()->rowCount(), 0);
    EXPECT_EQ(findControl<QLabel>(&page, u"lblResult2"_s)->text(), u" 0 条匹配记录"_s);

    // Deleting on the second tab runs its search again with the same conditions.
    findControl<QCheckBox>(&page, u"chkFrom"_s)->setChecked(false);
    findControl<QCheckBox>(&page, u"chkTo"_s)->setChecked(false);
    name->clear();
    typeText(name, u".docx\n"_s);
    ASSERT_EQ(found->model()->rowCount(), 2);
    clickRow(found, 0);
    click(&page, u"btnDelete2"_s);
    EXPECT_EQ(column(found, 3), QStringList{u"100%_谈话通知书.docx"_s});
    EXPECT_EQ(name->text(), u".docx"_s);
    EXPECT_EQ(rows(), 1);
}

TEST_F(DocumentWindows, EnterInTheQueryBoxesOfBothTabsSearches)
{
    storeDocument(u"P1"_s, u"立案决定书.docx"_s, u"第一份"_s);
    storeDocument(u"P2"_s, u"谈话通知书.docx"_s, u"第二份"_s);
    DocumentQueryPage page(*m_session, m_noView);
    ASSERT_TRUE(showActive(&page));
    auto *persons = findControl<QTableView>(&page, u"grdPerson"_s);
    ASSERT_EQ(persons->model()->rowCount(), 2);
    auto *idCard = findControl<QLineEdit>(&page, u"edtSFZH"_s);
    typeText(idCard, u"1234"_s);
    QTest::keyClick(idCard, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(column(persons, 2), QStringList{u"张三"_s});

    auto *tabs = findControl<QTabWidget>(&page, u"pgcQuery"_s);
    tabs->setCurrentIndex(1);
    auto *found = findControl<QTableView>(&page, u"grdFoundDocuments"_s);
    typeText(findControl<QLineEdit>(&page, u"edtWJM"_s), u"通知\n"_s);
    EXPECT_EQ(column(found, 3), QStringList{u"谈话通知书.docx"_s});
    // Enter in a date box searches with the date as set.
    findControl<QLineEdit>(&page, u"edtWJM"_s)->clear();
    findControl<QCheckBox>(&page, u"chkTo"_s)->setChecked(true);
    auto *to = findControl<QDateEdit>(&page, u"dtpTo"_s);
    to->setDate(QDate(2000, 1, 1));
    QTest::keyClick(to, Qt::Key_Return);
    EXPECT_EQ(found->model()->rowCount(), 0);
    EXPECT_EQ(findControl<QLabel>(&page, u"lblResult2"_s)->text(), u" 0 条匹配记录"_s);
}

// "显示前 [30] 条数据 查询" reads as one phrase on the document tab, as on the
// person tab: the unit right after the count, the button after the unit and
// no wider than its caption needs.
TEST_F(DocumentWindows, TheCountOfTheDocumentSearchReadsWithItsUnit)
{
    DocumentQueryPage page(*m_session, m_noView);
    page.resize(1077, 570);
    ASSERT_TRUE(showActive(&page));
    findControl<QTabWidget>(&page, u"pgcQuery"_s)->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto *count = findControl<QLineEdit>(&page, u"edtTop"_s);
    auto *query = findControl<QPushButton>(&page, u"btnQuery2"_s);
    QLabel *unit = nullptr;
    for (QLabel *l : count->parentWidget()->findChildren<QLabel *>())
        if (l->text() == u"条数据"_s)
            unit = l;
    ASSERT_NE(unit, nullptr);
    const auto left = [&page](QWidget *w) { return w->mapTo(&page, QPoint(0, 0)).x(); };
    EXPECT_LE(left(unit) - (left(count) + count->width()), 12);
    EXPECT_LE(left(query) - (left(unit) + unit->width()), 12);
    EXPECT_LE(query->width(), query->sizeHint().width() + 12);
}

TEST_F(DocumentWindows, TemplateManagementCopiesFilesAndDeletesEntryWithItsFile)
{
    storeDocument(u"P1"_s, u"立案决定书.docx"_s, u"已存文书"_s);
    const QString source = QDir(m_dir.path()).filePath(u"外部/CS06其他文书.docx"_s);
    QDir().mkpath(QFileInfo(source).path());
    ASSERT_EQ(writeDocx(source, paragraph(u"#THDX_XM"_s)), QString());

    auto *w = KeyListDialog::create<DocumentTemplateDialog>(*m_session);
    std::unique_ptr<DocumentTemplateDialog> guard(w);
    ASSERT_TRUE(showActive(w));
    auto *choose = findControl<QPushButton>(w, u"btnChoose"_s);
    EXPECT_FALSE(choose->isVisible());
    click(w, u"btnAdd"_s);
    EXPECT_TRUE(choose->isVisible());
    auto *number = findControl<QLineEdit>(w, u"edtBH"_s);
    typeText(number, u"6a.1"_s);
    EXPECT_EQ(number->text(), u"6.1"_s);
    FileDialogs::queueAnswer(source);
    click(w, u"btnChoose"_s);
    EXPECT_EQ(findControl<QLineEdit>(w, u"edtMC"_s)->text(), u"CS06其他文书.docx"_s);
    const QString copied = path(u"呈报模板/CS06其他文书.docx"_s);
    EXPECT_EQ(docxTexts(copied), QStringList{u"#THDX_XM"_s});
    click(w, u"btnEdit"_s);
    EXPECT_FALSE(choose->isVisible());
    const QString index = LibraryFiles::indexFile(m_home, Library::DocumentTemplates);
    const QString section = LibraryFiles::sectionName(Library::DocumentTemplates);
    EXPECT_EQ(KeyList::readList(index, section).last().value, u"CS06其他文书.docx"_s);

    // A file of that name already in the folder is kept, not overwritten.
    ASSERT_EQ(writeDocx(source, paragraph(u"新内容"_s)), QString());
    click(w, u"btnAdd"_s);
    typeText(number, u"7"_s);
    FileDialogs::queueAnswer(source);
    click(w, u"btnChoose"_s);
    EXPECT_EQ(docxTexts(copied), QStringList{u"#THDX_XM"_s});
    click(w, u"btnCancel"_s);

    // Deleting the entry of 立案决定书 deletes its file; the stored document stays.
    clickRow(findControl<QTableView>(w, u"grdList"_s), 0);
    m_messages.queueAnswer(MsgResult::Ok);
    click(w, u"btnDelete"_s);
    EXPECT_FALSE(QFile::exists(path(u"呈报模板/立案决定书.docx"_s)));
    EXPECT_EQ(KeyList::readList(index, section).first().value, u"谈话通知书.docx"_s);
    EXPECT_EQ(rows(), 1);

    click(w, u"btnBrowse"_s);
    EXPECT_EQ(m_opened, QStringList{LibraryFiles::folder(m_home, Library::DocumentTemplates)});
}

TEST_F(DocumentWindows, RequestReloadsItsTemplateListAfterTheManagementWindow)
{
    DocumentRequestPage page(*m_session, m_noView);
    ASSERT_TRUE(showActive(&page));
    bool ran = false;
    onNextModal<DocumentTemplateDialog>([&](DocumentTemplateDialog *w) {
        ran = true;
        click(w, u"btnAdd"_s);
        typeText(findControl<QLineEdit>(w, u"edtBH"_s), u"9"_s);
        typeText(findControl<QLineEdit>(w, u"edtMC"_s), u"情况说明.docx"_s);
        click(w, u"btnEdit"_s);
        click(w, u"btnExit"_s);
    });
    click(&page, u"btnManage"_s);
    ASSERT_TRUE(ran);
    EXPECT_EQ(page.templateNames().size(), 6);
    EXPECT_EQ(page.templateNames().last(), u"情况说明.docx"_s);
    EXPECT_EQ(findControl<QRadioButton>(&page, u"rbTemplate5"_s)->text(), u"情况说明.docx"_s);
}

TEST_F(DocumentWindows, DamagedStoredDocumentAndMissingWordProcessorEndOnlyTheWindow)
{
    storeDocument(u"P1"_s, u"立案决定书.docx"_s, u"内容"_s);
    ASSERT_TRUE(Db::exec(m_db, u"update WSBG set WJNR=? where XH='WS20240318001'"_s, {QByteArray("BDOC-broken")}));
    {
        DocumentWindow w(*m_session, m_noView);
        EXPECT_FALSE(w.openStored(u"WS20240318001"_s, u"P1"_s));
        EXPECT_EQ(m_messages.lastText(), tableMessageText(26, u"文书内容为空或不完整"_s));
    }
    DocumentWindow::setWordProcessorProbe([] { return false; });
    DocumentWindow w(*m_session, m_noView);
    EXPECT_FALSE(w.openTemplate(u"立案决定书.docx"_s, u"P1"_s));
    EXPECT_EQ(m_messages.lastText(), tableMessageText(26, u"请先安装最新 WPS 软件!"_s));
}

} // namespace
