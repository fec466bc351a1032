#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTabWidget;
class Session;

// Form TfrmMBGL (模版设置)
// The template page: how the question, Word export and document templates are
// kept and which placeholders they may hold, with buttons that open the
// template folders and the talk template management window.
class TemplatePage : public QWidget
{
    Q_OBJECT
public:
    explicit TemplatePage(Session &session, QWidget *parent = nullptr);

public Q_SLOTS:
    void browseExportTemplates();
    void browseDocumentTemplates();
    void browseQuestionTemplates();
    void manageQuestionTemplates();

Q_SIGNALS:
    // "退出" was pressed; the page is deleted right after.
    void exitRequested();

private:
    void openFolder(const QString &name);

    Session &m_session;
    QTabWidget *m_tabs = nullptr;
};
