#include "documents/ui/documenttemplatedialog.h"

#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "core/ui/shellopen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

KeyListWindowSetup templateSetup()
{
    KeyListWindowSetup s;
    s.caption = u"呈请文书模板管理"_s;
    s.library = Library::DocumentTemplates;
    s.nameTitle = u"模板文件"_s;
    s.nameWidth = 520;
    s.numberWidth = 250;
    s.nameLabel = u"模板文件："_s;
    s.note = u"注：编号格式为数字.请按照编号规则编号，添加文件时请点击“选择”按钮选择你要添加的文件。\n"
             "如需要实现自动将人员信息填入文件，请参看'模板管理'菜单内设置规则。"_s;
    s.numberAllowsDot = true;
    return s;
}

} // namespace

DocumentTemplateDialog::DocumentTemplateDialog(Construction construction, Session &session, QWidget *parent)
    : KeyListDialog(construction, session, templateSetup(), parent)
{
    setObjectName(u"TfrmCQMB_GL_bd"_s);
    auto *buttons = new QHBoxLayout;
    m_chooseButton = new QPushButton(u"选择文件(&S)"_s, fieldsPanel());
    m_chooseButton->setObjectName(u"btnChoose"_s);
    m_chooseButton->setAutoDefault(false);
    m_chooseButton->hide();
    auto *browse = new QPushButton(u"浏览所有呈报文件模版"_s, fieldsPanel());
    browse->setObjectName(u"btnBrowse"_s);
    browse->setAutoDefault(false);
    buttons->addWidget(m_chooseButton);
    buttons->addWidget(browse);
    buttons->addStretch(1);
    if (auto *form = qobject_cast<QFormLayout *>(fieldsPanel()->layout()))
        form->addRow(buttons);
    connect(m_chooseButton, &QPushButton::clicked, this, &DocumentTemplateDialog::chooseFile);
    connect(browse, &QPushButton::clicked, this, &DocumentTemplateDialog::browseFolder);
    resize(900, 520);
}

QString DocumentTemplateDialog::folder() const
{
    return LibraryFiles::folder(session().paths.programFolder, Library::DocumentTemplates);
}

void DocumentTemplateDialog::showCurrentRow(int row)
{
    KeyListDialog::showCurrentRow(row);
    m_chooseButton->hide();
}

void DocumentTemplateDialog::beginInsert()
{
    KeyListDialog::beginInsert();
    m_chooseButton->show();
}

void DocumentTemplateDialog::beginEdit()
{
    KeyListDialog::beginEdit();
    m_chooseButton->show();
}

void DocumentTemplateDialog::chooseFile()
{
    const QString file = FileDialogs::getOpenFileName(this, u"选择文件"_s, QString(), u"文件 (*.doc *.docx *.wps)"_s);
    if (file.isEmpty())
        return;
    const QFileInfo chosen(file);
    const QString name = chosen.fileName();
    findChild<QLineEdit *>(u"edtMC"_s)->setText(name);
    QDir().mkpath(folder());
    const QFileInfo target(QDir(folder()).filePath(name));
    // A file of that name already in the folder is kept.
    if (chosen.canonicalFilePath() != target.canonicalFilePath() && !target.exists() &&
        !QFile::copy(chosen.absoluteFilePath(), target.absoluteFilePath()))
        showFailure(u"无法复制文件到%1"_s.arg(QDir::toNativeSeparators(folder())));
}

void DocumentTemplateDialog::browseFolder()
{
    QDir().mkpath(folder());
    openForUser(folder());
}
