#include "admin/ui/templatepage.h"

#include "admin/templatehelp.h"
#include "core/session.h"
#include "core/ui/shellopen.h"
#include "library/ui/talktemplatedialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

TemplatePage::TemplatePage(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(u"TfrmMBGL"_s);
    setWindowTitle(u"模版设置"_s);

    auto *note = new QLabel(u"点击按钮进入模板文件夹，按照下述规则修改模板文件。"_s, this);
    note->setObjectName(u"lblNote"_s);
    note->setStyleSheet(u"color:#c00000;"_s);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"pcHelp"_s);
    const struct
    {
        TemplateHelp::Kind kind;
        QString caption;
        QString name;
    } tabs[] = {
        {TemplateHelp::Kind::Question, u"提问模板设置"_s, u"memQuestionHelp"_s},
        {TemplateHelp::Kind::WordExport, u"导出WORD文件模板设置"_s, u"memExportHelp"_s},
        {TemplateHelp::Kind::Document, u"呈报文件模板设置"_s, u"memDocumentHelp"_s},
    };
    for (const auto &tab : tabs) {
        auto *text = new QPlainTextEdit(TemplateHelp::helpText(tab.kind), m_tabs);
        text->setObjectName(tab.name);
        text->setAccessibleName(tab.caption);
        text->setReadOnly(true);
        text->setTabChangesFocus(true);
        m_tabs->addTab(text, tab.caption);
    }

    auto *buttons = new QHBoxLayout;
    auto addButton = [&](const QString &caption, const QString &name, void (TemplatePage::*slot)()) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    addButton(u"浏览导出WORD文件模版"_s, u"btnBrowseExport"_s, &TemplatePage::browseExportTemplates);
    addButton(u"浏览呈报文件模版"_s, u"btnBrowseDocument"_s, &TemplatePage::browseDocumentTemplates);
    addButton(u"浏览提问模版"_s, u"btnBrowseQuestion"_s, &TemplatePage::browseQuestionTemplates);
    addButton(u"管理提问模版"_s, u"btnManageQuestion"_s, &TemplatePage::manageQuestionTemplates);
    buttons->addStretch();
    auto *exit = new QPushButton(u"退出"_s, this);
    exit->setObjectName(u"btnExit"_s);
    buttons->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, [this] {
        Q_EMIT exitRequested();
        deleteLater();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
}

void TemplatePage::openFolder(const QString &name)
{
    openForUser(QDir(m_session.paths.programFolder).filePath(name));
}

void TemplatePage::browseExportTemplates()
{
    openFolder(u"导出模板"_s);
}

void TemplatePage::browseDocumentTemplates()
{
    openFolder(u"呈报模板"_s);
}

void TemplatePage::browseQuestionTemplates()
{
    openFolder(u"提问模板"_s);
}

void TemplatePage::manageQuestionTemplates()
{
    const std::unique_ptr<TalkTemplateDialog> dialog(KeyListDialog::create<TalkTemplateDialog>(m_session, this));
    dialog->exec();
}
