#include "authoring/ui/transcripteditor.h"

#include "authoring/qaalternation.h"
#include "authoring/transcriptbody.h"
#include "authoring/ui/answerpicker.h"
#include "authoring/ui/bodypane.h"
#include "authoring/ui/bodytoolbar.h"
#include "authoring/ui/editorhost.h"
#include "authoring/ui/encryptionaction.h"
#include "authoring/ui/headerpane.h"
#include "authoring/ui/lockpassworddialog.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/readaloud.h"
#include "authoring/ui/talktimerwidget.h"
#include "authoring/ui/templatepane.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/windowfit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTemplateColumnWide = 261;
constexpr int kTemplateColumnNarrow = 12;

QToolButton *strip(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    b->setFixedWidth(kTemplateColumnNarrow);
    return b;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The editor's body as the lock command sees it.
class EditorBody final : public LockableBody
{
public:
    explicit EditorBody(TranscriptEditor &editor) : m_editor(editor) {}

    QString shownText() const override { return m_editor.body()->toPlainText(); }
    bool isLocked() const override { return m_editor.contentEncrypted() != 0; }
    QString cipherText() const override { return m_editor.cipherText(); }
    QString lockCheck() const override { return m_editor.lockCheck(); }
    std::optional<QString> askPassword(const QString &instruction) override
    {
        return LockPasswordDialog::ask(&m_editor, instruction);
    }
    void setEncryptedBody(const QString &cipherText, const QString &lockCheck) override
    {
        m_editor.setEncryptedBody(cipherText, lockCheck);
    }
    void setPlainBody(const QString &text, bool verified) override { m_editor.setPlainBody(text, verified); }
    bool saveSilently() override { return m_editor.saveTranscript(false); }

private:
    TranscriptEditor &m_editor;
};

} // namespace

TranscriptEditor::TranscriptEditor(Session &session, const EditorRequest &request, EditorLinks *links, QWidget *parent)
    : QWidget(parent, Qt::Window), m_session(session), m_links(links),
      m_controller(new EditorController(request, session.paths.programFolder, session.user.number, this))
{
    setObjectName(u"TfrmXWBL"_s);
    setWindowTitle(u"笔录制作--一回车'问',二回车'答',也可按F1'问',F2'答',F5全屏编辑."_s);
    buildWindow();
    installShortcuts();
    create();
}

TranscriptEditor::~TranscriptEditor()
{
    // Destroyed without its close (the program ends, its owner goes): what was
    // typed stays in the recovery copy.
    if (!m_controller->isFinished())
        writeRecoveryCopy();
}

void TranscriptEditor::buildWindow()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);

    m_headerContainer = new QWidget(this);
    m_headerContainer->setObjectName(u"pnlBasicInfo"_s);
    auto *hl = new QVBoxLayout(m_headerContainer);
    hl->setContentsMargins(0, 0, 0, 0);
    m_header = new HeaderPane(m_session, m_headerContainer);
    hl->addWidget(m_header);
    m_headerContainer->setFixedWidth(m_header->sizeHint().width() + 24);
    row->addWidget(m_headerContainer);
    m_headerStrip = strip(this, u"btnHeaderStrip"_s, u"<"_s, u"隐藏/显示基本信息"_s);
    row->addWidget(m_headerStrip);

    m_bodyPane = new BodyPane(m_session, this);
    m_body = m_bodyPane->body();
    m_toolbar = m_bodyPane->toolbar();
    m_bodyPane->setBottomBar(buildBottomBar());
    row->addWidget(m_bodyPane, 1);

    m_templateColumn = new QWidget(this);
    m_templateColumn->setObjectName(u"pnlTemplateColumn"_s);
    auto *tl = new QHBoxLayout(m_templateColumn);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    m_templateStrip = strip(m_templateColumn, u"btnTemplateStrip"_s, u">"_s, u"隐藏/显示提问模板内容"_s);
    tl->addWidget(m_templateStrip);
    m_templatePane = new QWidget(m_templateColumn);
    m_templatePane->setObjectName(u"pnlTemplates"_s);
    tl->addWidget(m_templatePane, 1);
    m_templateColumn->setFixedWidth(kTemplateColumnWide);
    row->addWidget(m_templateColumn);
    auto *pl = new QVBoxLayout(m_templatePane);
    pl->setContentsMargins(0, 0, 0, 0);
    m_templates = new TemplatePane({m_session, *m_header, *m_body, *this}, m_templatePane);
    pl->addWidget(m_templates);

    connect(m_headerStrip, &QToolButton::clicked, this, &TranscriptEditor::toggleHeaderPane);
    connect(m_templateStrip, &QToolButton::clicked, this, &TranscriptEditor::toggleTemplatePane);

    connect(m_header, &HeaderPane::kindChosen, this, [this] { applyKind(true); });
    connect(m_header, &HeaderPane::talkTypeChosen, this, &TranscriptEditor::talkTypeChanged);
    connect(m_header, &HeaderPane::idCardEdited, this, &TranscriptEditor::lookUpIdCard);
    connect(m_header, &HeaderPane::pickPersonRequested, this, &TranscriptEditor::pickPerson);
    connect(m_header, &HeaderPane::changed, this, &TranscriptEditor::markChanged);
    connect(m_body, &QPlainTextEdit::textChanged, this, &TranscriptEditor::markChanged);

    TalkTimerWidget *timer = m_toolbar->timer();
    connect(m_header, &HeaderPane::timeCaptionClicked, timer, &TalkTimerWidget::toggle);
    connect(timer, &TalkTimerWidget::started, m_header, &HeaderPane::setStartNow);
    connect(timer, &TalkTimerWidget::ticked, m_header, &HeaderPane::setEndNow);

    connect(m_controller, &EditorController::fiveMinuteCopyDue, this, &TranscriptEditor::writeFiveMinuteCopy);
    connect(m_controller, &EditorController::recoveryCopyDue, this, [this] { writeRecoveryCopy(); });
    // The program ends: the copy is written before anything else goes.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_controller->isFinished())
            writeRecoveryCopy();
    });
    // As large as the design wants where the screen has room, else maximised.
    fitWindowToScreen(this, QSize(1280, 680));
}

void TranscriptEditor::fitToScreen()
{
    // On a narrow screen the template pane starts folded (its strip shows it).
    const QMargins frame = windowFrameAllowance();
    const int room = workArea(screen()).width() - frame.left() - frame.right();
    if (minimumSizeHint().width() > room && templatePaneVisible())
        toggleTemplatePane();
}

QWidget *TranscriptEditor::buildBottomBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"pnlBottom"_s);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    // Notes on the loaded transcript take a line of their own above the
    // buttons, wrapped to the pane's width, so that they are read at any size.
    m_statusLine = new QLabel(bar);
    m_statusLine->setObjectName(u"lblStatus"_s);
    m_statusLine->setWordWrap(true);
    m_statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    QPalette note = m_statusLine->palette();
    note.setColor(QPalette::WindowText, QColor(0xb0, 0x30, 0x00));
    m_statusLine->setPalette(note);
    m_statusLine->hide();
    column->addWidget(m_statusLine);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    m_lawSearchButton = button(bar, u"btnLawSearch"_s, u"法规查询"_s);
    auto *speech = button(bar, u"btnSpeech"_s, u"朗读》"_s);
    m_recordingButton = button(bar, u"btnRecord"_s, u"录像拍照"_s);
    m_encryptButton = button(bar, u"btnEncrypt"_s, u"加密"_s);
    auto *print = button(bar, u"btnPrint"_s, u"打印笔录(&P)"_s);
    auto *save = button(bar, u"btnSave"_s, u"保存笔录(&S)"_s);
    for (QPushButton *b : {m_lawSearchButton, speech, m_recordingButton, m_encryptButton, print, save})
        row->addWidget(b);
    if (!m_links) {
        for (QPushButton *b : {m_lawSearchButton, m_recordingButton}) {
            b->setEnabled(false);
            b->setToolTip(u"尚未提供"_s);
        }
    }
    row->addStretch(1);

    m_readAloud = new ReadAloud(m_body, speech, this);
    connect(speech, &QPushButton::pressed, this,
            [this, speech] { m_readAloud->press(speech->mapToGlobal(QPoint(0, speech->height()))); });
    connect(m_lawSearchButton, &QPushButton::clicked, this, [this] {
        if (m_links)
            m_links->openLawSearch(*this);
    });
    // The recording belongs to a stored transcript: it is saved first, silently.
    connect(m_recordingButton, &QPushButton::clicked, this, [this] {
        if (m_links && saveTranscript(false))
            m_links->openRecording(*this, m_controller->transcriptNo());
    });
    connect(m_encryptButton, &QPushButton::clicked, this, [this] {
        closeAnswerPicker();
        EditorBody body(*this);
        lockOrUnlockBody(body);
    });
    connect(print, &QPushButton::clicked, this, &TranscriptEditor::print);
    connect(save, &QPushButton::clicked, this, [this] { saveTranscript(true); });
    return bar;
}

void TranscriptEditor::installShortcuts()
{
    auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_F1), [this] { m_body->startParagraph(QaAlternation::Prefix::Question); });
    shortcut(QKeySequence(Qt::Key_F2), [this] { m_body->startParagraph(QaAlternation::Prefix::Answer); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { toggleFullScreenEditing(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { m_toolbar->showFind(); });
    shortcut(QKeySequence(Qt::Key_F3), [this] { m_toolbar->findNext(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { m_toolbar->showReplace(); });
    shortcut(QKeySequence(Qt::Key_F4), [this] { m_toolbar->replaceNext(); });
}

void TranscriptEditor::create()
{
    m_controller->setLoading(true);
    m_bodyPane->loadHighlightRules(m_session.paths.filePath(u"sys/ini.hgl"_s));
    m_header->fillForNewTranscript();
    m_body->setTalkPrefix(m_session.unit.talkPrefix);
    m_body->setBodyText(QString());
    m_controller->clear();
    setStatus(QString());
    if (!m_controller->openedId().trimmed().isEmpty()) {
        loadTranscript();
    } else {
        m_body->insertAtCaret(m_session.unit.talkPrefix);
        m_header->setTitle(u"关于与XX核实情况的笔录"_s);
        m_header->relabel(m_header->kind());
    }
    m_templates->loadTemplate(m_header->talkType());
    m_toolbar->applyStoredSettings();
    m_body->document()->setModified(false);
    m_controller->setLoading(false);
    m_controller->setUnchanged();
    offerRecovery();
}

void TranscriptEditor::closeAnswerPicker()
{
    m_templates->closePicker();
}

void TranscriptEditor::setStatus(const QString &note)
{
    m_statusLine->setText(note);
    m_statusLine->setVisible(!note.isEmpty());
}

QStringList TranscriptEditor::bodyLines() const
{
    return m_body->bodyLines();
}

QString TranscriptEditor::encryptButtonText() const
{
    return m_controller->isLocked() ? u"解密"_s : u"加密"_s;
}

QString TranscriptEditor::unverifiedUnlockNote()
{
    return u"无法验证密码是否正确（此笔录加密时未保存密码校验信息），显示的内容可能有误；"
           u"原加密内容仍保留，核对无误后请点击“保存笔录”保存。"_s;
}

void TranscriptEditor::setEncryptedBody(const QString &cipherText, const QString &lockCheck)
{
    m_controller->lock(cipherText, lockCheck);
    if (m_statusLine->text() == unverifiedUnlockNote())
        setStatus(QString());
    QTextCursor c(m_body->document());
    c.select(QTextCursor::Document);
    c.insertText(TranscriptBody::encryptedPlaceholder());
    m_encryptButton->setText(encryptButtonText());
}

void TranscriptEditor::setPlainBody(const QString &text, bool verified)
{
    if (verified) {
        m_controller->unlock();
    } else {
        m_controller->unlockKeepingCipher();
        setStatus(unverifiedUnlockNote());
    }
    QTextCursor c(m_body->document());
    c.select(QTextCursor::Document);
    c.insertText(TranscriptBody::toEditorText(text));
    m_encryptButton->setText(encryptButtonText());
}

bool TranscriptEditor::headerPaneVisible() const
{
    return m_headerContainer->isVisibleTo(this);
}

bool TranscriptEditor::templatePaneVisible() const
{
    return m_templatePane->isVisibleTo(this);
}

void TranscriptEditor::toggleHeaderPane()
{
    const bool show = !headerPaneVisible();
    m_headerContainer->setVisible(show);
    m_headerStrip->setText(show ? u"<"_s : u">"_s);
}

void TranscriptEditor::toggleTemplatePane()
{
    const bool show = !templatePaneVisible();
    m_templatePane->setVisible(show);
    m_templateColumn->setFixedWidth(show ? kTemplateColumnWide : kTemplateColumnNarrow);
}

void TranscriptEditor::toggleFullScreenEditing()
{
    toggleHeaderPane();
    toggleTemplatePane();
}

bool TranscriptEditor::writeFiveMinuteCopy()
{
    QString error;
    if (!m_controller->writeFiveMinuteCopy(m_body->storedText(), &error)) {
        showFailure(error);
        return false;
    }
    return true;
}

void TranscriptEditor::keyPressEvent(QKeyEvent *event)
{
    // Esc that no control took for itself asks to close the window; an open answer list is closed instead.
    // Drop-down lists are windows of their own and close on Esc before it reaches here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (AnswerPicker *picker = m_templates->picker(); picker && picker->isVisible())
            closeAnswerPicker();
        else
            close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TranscriptEditor::closeEvent(QCloseEvent *event)
{
    // Whatever the answer (quit without saving, or stay), what was typed is
    // in the recovery copy first; a copy that cannot be written is said
    // before the question.
    QString error;
    if (!writeRecoveryCopy(&error) && !error.isEmpty())
        showFailure(error);
    MessageRequest ask{u"提示"_s, u"您确定要退出吗？退出前请确认是否保存数据！"_s, MsgIcon::Information,
                       MsgButtons::OkCancel};
    if (showMessage(ask) != MsgResult::Ok) {
        event->ignore();
        return;
    }
    closeAnswerPicker();
    m_readAloud->end();
    if (m_toolbar->timer()->isRunning())
        m_toolbar->timer()->toggle();
    m_controller->finish();
    event->accept();
}
