#include "documents/ui/documentwindow.h"

#include "core/database.h"
#include "core/gbkcodec.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "core/ui/shellopen.h"
#include "core/ui/windowfit.h"
#include "documents/documentfill.h"
#include "documents/documentstore.h"
#include "documents/ui/documentnamedialog.h"
#include "documents/ui/documenttoolbar.h"
#include "documents/ui/documentview.h"
#include "documents/ui/documentwork.h"
#include "office/officeconvert.h"
#include "subjects/persons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kFileFilter = u"文件 (*.doc *.docx *.wps)"_s;

} // namespace

void DocumentWindow::setWordProcessorProbe(std::function<bool()> probe)
{
    DocumentWork::setWordProcessorProbe(std::move(probe));
}

DocumentWindow::DocumentWindow(Session &session, DocumentViewFactory viewFactory, QWidget *parent)
    : QDialog(parent), m_session(session), m_viewFactory(std::move(viewFactory))
{
    setObjectName(u"TfrmCQBG_ole"_s);
    setWindowTitle(u"文书呈请"_s);
    auto *outer = new QVBoxLayout(this);
    m_toolBar = new DocumentToolBar(this);
    outer->addWidget(m_toolBar);

    auto *noteLine = new QHBoxLayout;
    m_noteLabel = new QLabel(this);
    m_noteLabel->setObjectName(u"lblNote"_s);
    m_noteLabel->setWordWrap(true);
    noteLine->addWidget(m_noteLabel, 1);
    m_externalButton = new QPushButton(u"用外部程序编辑"_s, this);
    m_externalButton->setObjectName(u"btnExternal"_s);
    m_externalButton->setAutoDefault(false);
    noteLine->addWidget(m_externalButton);
    outer->addLayout(noteLine);
    m_noteLabel->hide();
    m_externalButton->hide();

    m_area = new QWidget(this);
    m_area->setObjectName(u"pnlDocument"_s);
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_area, 1);

    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &DocumentWindow::workFileChanged);
    connect(m_toolBar->storeButton(), &QPushButton::clicked, this, &DocumentWindow::storeDocument);
    connect(m_toolBar->saveAsButton(), &QPushButton::clicked, this, &DocumentWindow::saveAsFile);
    connect(m_toolBar->closeButton(), &QPushButton::clicked, this, &DocumentWindow::close);
    connect(m_externalButton, &QPushButton::clicked, this, &DocumentWindow::editExternally);
    connect(m_toolBar->printButton(), &QPushButton::clicked, this, &DocumentWindow::printDocument);
    // As in a word processor: Ctrl+S stores, Ctrl+P prints.
    auto *storeKey = new QShortcut(QKeySequence::Save, this);
    connect(storeKey, &QShortcut::activated, this, &DocumentWindow::storeDocument);
    auto *printKey = new QShortcut(QKeySequence::Print, this);
    connect(printKey, &QShortcut::activated, this, &DocumentWindow::printDocument);
    fitWindowToScreen(this, QSize(1000, 680));
}

DocumentWindow::~DocumentWindow()
{
    releaseDocument();
}

void DocumentWindow::resizeEvent(QResizeEvent *event)
{
    m_toolBar->placeFor(width());
    QDialog::resizeEvent(event);
}

bool DocumentWindow::isSaving() const
{
    return m_view && m_view->isSaving();
}

void DocumentWindow::done(int result)
{
    if (isSaving()) {
        m_closeWhenSaved = true;
        return;
    }
    QDialog::done(result);
}

void DocumentWindow::reject()
{
    close();
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    if (isSaving()) {
        m_closeWhenSaved = true;
        event->ignore();
        return;
    }
    if (!isVisible()) {
        event->accept();
        return;
    }
    if (!mayClose()) {
        event->ignore();
        return;
    }
    if (m_view)
        m_view->hide();
    releaseDocument();
    m_templateName.clear();
    m_personNumber.clear();
    m_documentNumber.clear();
    event->accept();
    // Not by reject(), which comes back here.
    QDialog::done(QDialog::Rejected);
}

QString DocumentWindow::nameToPropose() const
{
    // A document stored before keeps its name; only a template's file name
    // is cleared of its catalogue letters and numbers.
    return m_documentName.isEmpty() ? DocumentFill::proposedDocumentName(m_templateName) : m_documentName;
}

bool DocumentWindow::mayClose()
{
    if (!m_unstored)
        return true;
    const QString name = nameToPropose();
    const MsgResult answer = showMessage(
        {u"提示"_s,
         u"文书“%1”已修改，是否存储到数据库？\n选“是”存储后关闭，选“否”放弃所做的修改，选“取消”继续编辑。"_s.arg(name),
         MsgIcon::Question, MsgButtons::YesNoCancel});
    if (answer == MsgResult::No) {
        m_unstored = false;
        return true;
    }
    return answer == MsgResult::Yes && storeBeforeClosing();
}

bool DocumentWindow::storeBeforeClosing()
{
    QString name;
    if (!askName(&name))
        return false;
    bool finished = false;
    bool stored = false;
    withCurrentBytes([this, name, &finished, &stored](const QByteArray &bytes, const QString &error) {
        stored = storeBytes(name, bytes, error);
        finished = true;
    });
    // The editor writes the document in the background; the window closes
    // once it is in the database, or stays when storing failed.
    QEventLoop loop;
    while (!finished && m_afterSave)
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    m_closeWhenSaved = false;
    return stored && !m_unstored;
}

void DocumentWindow::releaseDocument()
{
    if (m_watcher && !m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    delete m_view;
    m_view = nullptr;
    m_afterSave = nullptr;
    showSaving(false);
}

bool DocumentWindow::prepareWorkFolder()
{
    m_workDir = std::make_unique<QTemporaryDir>();
    if (!m_workDir->isValid()) {
        showFailure(u"无法建立临时文件夹"_s);
        return false;
    }
    return true;
}

bool DocumentWindow::openTemplate(const QString &templateName, const QString &personNumber)
{
    m_templateName = templateName;
    m_personNumber = personNumber;
    m_documentNumber.clear();
    m_referenceNumber.clear();
    m_remark.clear();

    QString error;
    PersonRecord person;
    bool found = false;
    if (!findPersonByNumber(m_session.database(), personNumber, &person, &found, &error)) {
        showFailure(Db::failureReason(error));
        return false;
    }
    const QString programFolder = m_session.paths.programFolder;
    const QString file = DocumentWork::templateFile(programFolder, templateName);
    if (file.isEmpty()) {
        showFailure(u"文件不存在!"_s);
        return false;
    }
    QString docx;
    DocumentWork::runWithNote(this, [&docx, &file, &error, programFolder] {
        docx = OfficeConvert::cachedDocx(file, QDir(programFolder).filePath(u"temp/converted"_s), &error);
    });
    if (docx.isEmpty()) {
        showFailure(error);
        return false;
    }
    if (!prepareWorkFolder())
        return false;
    m_workFile =
        DocumentWork::fillTemplate(m_session, templateName, docx, found ? &person : nullptr, m_workDir->path(), &error);
    if (m_workFile.isEmpty()) {
        showFailure(error);
        return false;
    }
    return showDocument();
}

bool DocumentWindow::openStored(const QString &documentNumber, const QString &personNumber)
{
    m_documentNumber = documentNumber;
    m_personNumber = personNumber;
    QString error;
    StoredDocument doc;
    bool found = false;
    if (!DocumentStore::load(m_session.database(), documentNumber, &doc, &found, &error)) {
        showFailure(Db::failureReason(error));
        return false;
    }
    if (!found) {
        showFailure(u"文书报告不存在!"_s);
        return false;
    }
    m_templateName = doc.wjm;
    m_documentName = doc.wjm;
    m_referenceNumber = doc.wh;
    m_remark = doc.bz;
    if (!prepareWorkFolder())
        return false;
    m_workFile = DocumentWork::writeStored(doc, m_workDir->path(), &error);
    if (m_workFile.isEmpty()) {
        showFailure(error);
        return false;
    }
    return showDocument();
}

bool DocumentWindow::showDocument()
{
    QString whyNot;
    std::unique_ptr<DocumentView> view =
        m_viewFactory ? m_viewFactory(m_area, &whyNot) : createEmbeddedDocumentView(m_area, &whyNot);
    if (view && m_workFile.endsWith(u".doc"_s, Qt::CaseInsensitive)) {
        // The embedded editor reads .docx: an old Word document is converted first.
        const QString docx = m_workFile + u'x';
        QString why;
        DocumentWork::runWithNote(this, [&why, &docx, this] { why = OfficeConvert::toDocx(m_workFile, docx); });
        if (why.isEmpty())
            m_workFile = docx;
        else {
            whyNot = why;
            view.reset();
        }
    }
    if (view && !view->load(m_workFile, &whyNot))
        view.reset();
    if (view) {
        m_view = view.release();
        connect(m_view, &DocumentView::saveFinished, this, &DocumentWindow::viewSaved);
        connect(m_view, &DocumentView::modified, this, [this] { m_unstored = true; });
        m_area->layout()->addWidget(m_view);
        m_toolBar->printButton()->setVisible(m_view->canPrint());
        m_view->show();
        m_view->setFocus();
        return true;
    }
    if (!DocumentWork::wordProcessorInstalled()) {
        showFailure(u"请先安装最新 WPS 软件!"_s);
        return false;
    }
    m_noteLabel->setText(whyNot + u" 请点击“用外部程序编辑”，在本机的文字处理程序（WPS或LibreOffice）中编辑并保存文件，"
                                  "然后点击“存储”将文书保存到数据库。"_s);
    m_noteLabel->show();
    m_externalButton->show();
    m_externalButton->setFocus();
    m_watcher->addPath(m_workFile);
    return true;
}

void DocumentWindow::printDocument()
{
    if (m_view && m_view->canPrint() && !isSaving())
        m_view->print();
}

void DocumentWindow::editExternally()
{
    if (m_workFile.isEmpty())
        return;
    if (!openWithDefaultProgram(m_workFile))
        showFailure(u"请先安装最新 WPS 软件!"_s);
}

void DocumentWindow::workFileChanged()
{
    // Word processors often save by replacing the file: it is watched again.
    if (QFileInfo::exists(m_workFile) && !m_watcher->files().contains(m_workFile))
        m_watcher->addPath(m_workFile);
    // A notice of a file that still holds what was stored last is no edit.
    m_unstored = QCryptographicHash::hash(Gbk::readFileBytes(m_workFile), QCryptographicHash::Sha256) != m_storedDigest;
    m_noteLabel->setText(u"文书已在外部程序中修改，点击“存储”保存到数据库。"_s);
}

void DocumentWindow::withCurrentBytes(BytesHandler then)
{
    m_afterSave = std::move(then);
    if (!m_view) {
        viewSaved(true, QString());
        return;
    }
    showSaving(true);
    m_view->startSave(m_workFile);
}

// The window stays usable while the embedded editor saves: it says so, and
// saving cannot be started again until the save is done.
void DocumentWindow::showSaving(bool saving)
{
    if (saving == m_savingShown)
        return;
    m_savingShown = saving;
    m_toolBar->storeButton()->setEnabled(!saving);
    m_toolBar->saveAsButton()->setEnabled(!saving);
    m_noteLabel->setText(saving ? u"正在保存…"_s : QString());
    m_noteLabel->setVisible(saving);
    if (saving)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void DocumentWindow::viewSaved(bool ok, const QString &error)
{
    showSaving(false);
    QByteArray bytes;
    QString why = error;
    if (ok) {
        QFile in(m_workFile);
        if (in.open(QIODevice::ReadOnly))
            bytes = in.readAll();
        else
            why = u"无法读回保存的文书（%1）"_s.arg(in.errorString());
    }
    if (const BytesHandler then = std::exchange(m_afterSave, nullptr))
        then(bytes, why);
    // Closed once the view is done telling about the save.
    if (std::exchange(m_closeWhenSaved, false))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void DocumentWindow::storeDocument()
{
    if (m_workFile.isEmpty() || isSaving())
        return;
    QString name;
    if (!askName(&name))
        return;
    withCurrentBytes([this, name](const QByteArray &bytes, const QString &error) { storeBytes(name, bytes, error); });
}

bool DocumentWindow::askName(QString *name)
{
    DocumentNameDialog dialog(nameToPropose(), m_referenceNumber, m_remark, this);
    if (dialog.exec() != QDialog::Accepted || !dialog.isConfirmed())
        return false;
    *name = dialog.name();
    m_referenceNumber = dialog.referenceNumber();
    m_remark = dialog.remark();
    m_documentName = *name;
    return true;
}

void DocumentWindow::markStored(const QByteArray &bytes)
{
    m_storedDigest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    m_unstored = m_view && m_view->isModified();
}

bool DocumentWindow::storeBytes(const QString &name, const QByteArray &bytes, QString error)
{
    if (bytes.isEmpty()) {
        showFailure(error.isEmpty() ? u"文书内容为空"_s : error);
        return false;
    }
    StoredDocument doc;
    doc.xh = m_documentNumber;
    doc.rybh = m_personNumber;
    doc.wjm = name;
    doc.yhbh = m_session.user.number;
    doc.wh = m_referenceNumber;
    doc.bz = m_remark;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool stored = DocumentWork::store(m_session, doc, bytes, &error);
    QApplication::restoreOverrideCursor();
    if (!stored) {
        showFailure(error);
        return false;
    }
    m_documentNumber = doc.xh;
    markStored(bytes);
    showMessage({u"提示"_s, u"保存成功"_s, MsgIcon::Information, MsgButtons::Ok});
    return true;
}

void DocumentWindow::saveAsFile()
{
    if (m_workFile.isEmpty() || isSaving())
        return;
    const QString extension = u'.' + QFileInfo(m_workFile).suffix();
    const QString folder = QDir(m_session.paths.programFolder).filePath(u"文书另存文件"_s);
    QDir().mkpath(folder);
    const QString proposed = DocumentWork::proposedCopyName(m_templateName, m_documentName, extension);
    const QString target =
        FileDialogs::getSaveFileName(this, u"另存为"_s, QDir(folder).filePath(proposed), kFileFilter, false);
    if (target.isEmpty())
        return;
    if (QFileInfo::exists(target) && showMessage({u"提示"_s, u"文件已存在,是否替换现在的文件?"_s, MsgIcon::Warning,
                                                  MsgButtons::YesNo}) != MsgResult::Yes)
        return;
    withCurrentBytes([this, target](const QByteArray &bytes, const QString &) { writeCopy(target, bytes); });
}

bool DocumentWindow::writeCopy(const QString &target, const QByteArray &bytes)
{
    // Whole or not at all: on a full disk the file that was there stays.
    QString error = bytes.isEmpty() ? u"文书内容为空"_s : QString();
    bool saved = false;
    if (!bytes.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        saved = Gbk::writeFileAtomically(target, bytes, &error);
        QApplication::restoreOverrideCursor();
    }
    if (!saved) {
        showMessage({u"提示"_s, u"保存失败!\n"_s + error, MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    markStored(bytes);
    return true;
}
