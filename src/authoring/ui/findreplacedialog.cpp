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
    auto *btnFind = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    btnFind->setObjectName(QStringLiteral("btnFindNext"));
    btnFind->setDefault(true);
    m_btnReplace = new QPushButton(QStringLiteral("替换(&R)"), this);
    m_btnReplace->setObjectName(QStringLiteral("btnReplace"));
    m_btnReplaceAll = new QPushButton(QStringLiteral("全部替换(&A)"), this);
    m_btnReplaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
    auto *btnClose = new QPushButton(QStringLiteral("关闭"), this);

    grid->addWidget(new QLabel(QStringLiteral("查找内容:"), this), 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(btnFind, 0, 2);
    m_replaceRow = new QLabel(QStringLiteral("替换为:"), this);
    grid->addWidget(m_replaceRow, 1, 0);
    grid->addWidget(m_replace, 1, 1);
    grid->addWidget(m_btnReplace, 1, 2);
    grid->addWidget(m_case, 2, 0);
    grid->addWidget(m_backward, 2, 1);
    grid->addWidget(m_btnReplaceAll, 2, 2);
    grid->addWidget(btnClose, 3, 2);

    connect(btnFind, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    connect(m_btnReplace, &QPushButton::clicked, this, &FindReplaceDialog::replaceNext);
    connect(m_btnReplaceAll, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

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
    m_btnReplace->hide();
    m_btnReplaceAll->hide();
    if (m_find->text().isEmpty())
        m_find->setText(m_editor->textCursor().selectedText());
    show();
    raise();
    m_find->setFocus();
    m_find->selectAll();
}

void FindReplaceDialog::showReplace()
{
    setWindowTitle(QStringLiteral("替换"));
    m_replaceRow->show();
    m_replace->show();
    m_btnReplace->show();
    m_btnReplaceAll->show();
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

void FindReplaceDialog::replaceNext()
{
    if (!m_editor->replaceNext(m_find->text(), m_replace->text(), QTextDocument::FindFlags(flags())))
        notFound();
}

void FindReplaceDialog::replaceAll()
{
    const int n = m_editor->replaceAll(m_find->text(), m_replace->text(), QTextDocument::FindFlags(flags()));
    showTableMessage(24, QStringLiteral("共替换") + QString::number(n) + QStringLiteral("处"));
}
