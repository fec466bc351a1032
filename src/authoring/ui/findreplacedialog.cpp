/*
 * Runs searches and replacements in the body editor from one small window that serves both
 * purposes. showFind and showReplace switch the same widgets between two modes, so the search text
 * and the options carry over from one to the other. The buttons pass the current texts and flags
 * to the editor, which does the work, and the dialog only reports the outcome.
 */
#include "authoring/ui/findreplacedialog.h"

#include "authoring/ui/qabodyeditor.h"
#include "core/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FindReplaceDialog::FindReplaceDialog(QaBodyEditor *editor, QWidget *parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("dlgFindReplace"));
    // Not modal, so the user can go on editing the body while the box stays open.
    setModal(false);
    auto *grid = new QGridLayout(this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("edtFindText"));
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("edtReplaceText"));
    m_case = new QCheckBox(QStringLiteral("区分大小写"), this);
    m_case->setObjectName(QStringLiteral("chkCase"));
    m_backward = new QCheckBox(QStringLiteral("向上查找"), this);
    m_backward->setObjectName(QStringLiteral("chkBackward"));
    auto *findButton = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    findButton->setObjectName(QStringLiteral("btnFindNext"));
    // As the default button it also answers the Enter key in the text boxes, so Enter searches and
    // never replaces.
    findButton->setDefault(true);
    m_replaceButton = new QPushButton(QStringLiteral("替换(&R)"), this);
    m_replaceButton->setObjectName(QStringLiteral("btnReplace"));
    m_replaceAllButton = new QPushButton(QStringLiteral("全部替换(&A)"), this);
    m_replaceAllButton->setObjectName(QStringLiteral("btnReplaceAll"));
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);

    auto *findLabel = new QLabel(QStringLiteral("查找内容:"), this);
    findLabel->setBuddy(m_find);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(findButton, 0, 2);
    auto *replaceLabel = new QLabel(QStringLiteral("替换为:"), this);
    replaceLabel->setBuddy(m_replace);
    // Only the caption of the replacement row is kept here; the mode switches hide and show the
    // line edit and the buttons separately.
    m_replaceRow = replaceLabel;
    grid->addWidget(m_replaceRow, 1, 0);
    grid->addWidget(m_replace, 1, 1);
    grid->addWidget(m_replaceButton, 1, 2);
    grid->addWidget(m_case, 2, 0);
    grid->addWidget(m_backward, 2, 1);
    grid->addWidget(m_replaceAllButton, 2, 2);
    grid->addWidget(closeButton, 3, 2);

    connect(findButton, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceNext);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// Combines the two check boxes into search flags. With both ticked, FindCaseSensitively (2) and
// FindBackward (1) give 3; with neither ticked the result is 0, a forward search that ignores
// case. The int is turned back into FindFlags at each call.
int FindReplaceDialog::flags() const
{
    QTextDocument::FindFlags f;
    if (m_case->isChecked())
        f |= QTextDocument::FindCaseSensitively;
    if (m_backward->isChecked())
        f |= QTextDocument::FindBackward;
    return static_cast<int>(f);
}

void FindReplaceDialog::showFind()
{
    setWindowTitle(QStringLiteral("查找"));
    m_replaceRow->hide();
    m_replace->hide();
    m_replaceButton->hide();
    m_replaceAllButton->hide();
    // The editor's selection is offered only when the box is empty, so an earlier search text is
    // not overwritten.
    if (m_find->text().isEmpty())
        m_find->setText(m_editor->textCursor().selectedText());
    // show does nothing for a box that is already open, so raise is needed to bring it in front.
    show();
    raise();
    m_find->setFocus();
    // Selecting the text lets the user type a new search over the old one.
    m_find->selectAll();
}

// Must show everything showFind hides, because the box may have been opened in find mode before.
void FindReplaceDialog::showReplace()
{
    setWindowTitle(QStringLiteral("替换"));
    m_replaceRow->show();
    m_replace->show();
    m_replaceButton->show();
    m_replaceAllButton->show();
    if (m_find->text().isEmpty())
        m_find->setText(m_editor->textCursor().selectedText());
    show();
    raise();
    m_find->setFocus();
}

void FindReplaceDialog::notFound()
{
    showTableMessage(24, QStringLiteral("找不到“") + m_find->text() + QStringLiteral("”"));
}

void FindReplaceDialog::findNext()
{
    if (!m_editor->find(m_find->text(), QTextDocument::FindFlags(flags())))
        notFound();
}

// Uses the editor's overload that takes the texts and flags; the toolbar's replaceNext calls the
// one without arguments.
void FindReplaceDialog::replaceNext()
{
    if (!m_editor->replaceNext(m_find->text(), m_replace->text(), QTextDocument::FindFlags(flags())))
        notFound();
}

// Reports the count even when it is zero, so a search without a match gives "共替换0处" rather than
// the not-found message.
void FindReplaceDialog::replaceAll()
{
    const int n = m_editor->replaceAll(m_find->text(), m_replace->text(), QTextDocument::FindFlags(flags()));
    showTableMessage(24, QStringLiteral("共替换") + QString::number(n) + QStringLiteral("处"));
}
