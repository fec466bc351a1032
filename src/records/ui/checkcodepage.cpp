#include "records/ui/checkcodepage.h"

#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "printing/checkcode.h"
#include "records/codeverify.h"
#include "records/pdfverify.h"
#include "records/ui/checkcoderesults.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CheckCodePage::CheckCodePage(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(u"TfrmJYBL"_s);
    setWindowTitle(u"校验笔录"_s);

    auto *prompt = new QLabel(u"输入或粘贴打印页页脚的校验码（可输入多个，每行一个或以空格、逗号分隔，"
                              u"不区分大小写，可不输入“-”），按回车校验："_s);
    prompt->setObjectName(u"lblPrompt"_s);
    prompt->setWordWrap(true);
    m_codesEdit = new QPlainTextEdit(this);
    m_codesEdit->setObjectName(u"edtCodes"_s);
    m_codesEdit->setAccessibleName(u"校验码"_s);
    m_codesEdit->setTabChangesFocus(true);
    m_codesEdit->setPlaceholderText(u"例如：ABCD-EFGH-JKMN"_s);
    m_codesEdit->setFixedHeight(m_codesEdit->fontMetrics().lineSpacing() * 4 + 12);
    m_codesEdit->installEventFilter(this);
    prompt->setBuddy(m_codesEdit);
    m_checkButton = new QPushButton(u"校验(&C)"_s, this);
    m_checkButton->setObjectName(u"btnCheck"_s);
    connect(m_checkButton, &QPushButton::clicked, this, &CheckCodePage::check);

    m_openPdfButton = new QPushButton(u"打开PDF…"_s, this);
    m_openPdfButton->setObjectName(u"btnOpenPdf"_s);
    m_openPdfButton->setToolTip(u"校验打印件PDF文件的每一页"_s);
    connect(m_openPdfButton, &QPushButton::clicked, this, &CheckCodePage::openPdf);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_checkButton);
    buttons->addWidget(m_openPdfButton);
    buttons->addStretch(1);
    auto *input = new QHBoxLayout;
    input->addWidget(m_codesEdit, 1);
    input->addLayout(buttons);

    m_results = new CheckCodeResultsPane(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(input);
    layout->addWidget(m_results, 1);
    setFocusProxy(m_codesEdit);
}

bool CheckCodePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_codesEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            check();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CheckCodePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Ready for the codes as soon as the page shows.
    m_codesEdit->setFocus();
}

bool CheckCodePage::check()
{
    const QStringList typed = CodeVerify::splitTyped(m_codesEdit->toPlainText());
    if (typed.isEmpty()) {
        showMessage({u"提示"_s, u"请输入校验码！"_s, MsgIcon::Information, MsgButtons::Ok});
        m_results->setResults({});
        return true;
    }
    QString error;
    const auto secret = CheckCode::installationSecret(m_session.paths.programFolder, &error);
    if (!secret) {
        showMessage({u"提示"_s, error, MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    QList<CheckCodeResultsPane::Row> rows;
    for (const QString &code : typed) {
        const CodeVerify::Result r = CodeVerify::lookUp(m_session.database(), *secret, code, m_session.user.number);
        rows.append({r.code.isEmpty() ? r.typed : CheckCode::printed(r.code), CodeVerify::verdict(r),
                     CodeVerify::describe(r), CodeVerify::brief(r), r.current});
    }
    m_results->setResults(rows);
    return true;
}

void CheckCodePage::openPdf()
{
    const QString file =
        FileDialogs::getOpenFileName(this, u"打开PDF文件"_s, m_session.paths.exportFolder(), u"PDF 文件 (*.pdf)"_s);
    if (!file.isEmpty())
        checkPdf(file);
}

bool CheckCodePage::checkPdf(const QString &fileName)
{
    QString error;
    const auto secret = CheckCode::installationSecret(m_session.paths.programFolder, &error);
    if (!secret) {
        showMessage({u"提示"_s, error, MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const PdfVerify::FileResult checked =
        PdfVerify::checkFile(fileName, PdfVerify::registerLookUp(m_session.database(), *secret, m_session.user.number));
    QGuiApplication::restoreOverrideCursor();
    if (!checked.error.isEmpty()) {
        m_results->setResults({});
        showMessage({u"提示"_s, checked.error, MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    QList<CheckCodeResultsPane::Row> rows;
    for (const PdfVerify::PageResult &page : checked.pages) {
        CheckCodeResultsPane::Row row;
        row.label = u"第%1页"_s.arg(page.pdfPage);
        if (!page.code.isEmpty())
            row.label += u' ' + CheckCode::printed(page.code);
        row.verdict = PdfVerify::verdict(page);
        row.brief = PdfVerify::brief(page);
        row.detail = PdfVerify::describe(page);
        if (page.lookup.known)
            row.detail += u"\n\n"_s + CodeVerify::describe(page.lookup);
        row.good = page.verdict == PdfVerify::Verdict::Current;
        rows.append(std::move(row));
    }
    m_results->setResults(rows);
    return true;
}
