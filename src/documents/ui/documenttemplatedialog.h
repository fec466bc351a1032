#pragma once

#include "library/ui/keylistdialog.h"

class QPushButton;

// Form TfrmCQMB_GL_bd (呈请文书模板管理)
// The list of document templates (呈报模板/zdxx.ini, "文书呈请类别") with the
// template files copied into the folder 呈报模板.
class DocumentTemplateDialog : public KeyListDialog
{
    Q_OBJECT
public:
    // Made by KeyListDialog::create<DocumentTemplateDialog>(session, parent).
    DocumentTemplateDialog(Construction construction, Session &session, QWidget *parent = nullptr);

private Q_SLOTS:
    void chooseFile();
    void browseFolder();

protected:
    void showCurrentRow(int row) override;
    void beginInsert() override;
    void beginEdit() override;

private:
    QString folder() const;

    QPushButton *m_chooseButton = nullptr;
};
