#pragma once

#include "documents/ui/documentview.h"

#include <QWidget>

class PersonSearchPane;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class Session;

// Form TfrmCQBG (文书呈请)
// The document request: the user picks a person of the register and a
// document template and opens the document window, filled with the person's
// particulars.
class DocumentRequestPage : public QWidget
{
    Q_OBJECT
public:
    // Its document windows edit in views of viewFactory (empty: the
    // program's embedded editor).
    explicit DocumentRequestPage(Session &session, DocumentViewFactory viewFactory = {}, QWidget *parent = nullptr);

    QString selectedPersonNumber() const { return m_personNumber; }
    int selectedPersonId() const { return m_personId; }
    // The template names of the list, in order.
    QStringList templateNames() const;

public Q_SLOTS:
    void search();
    void reloadTemplates();

private Q_SLOTS:
    void requestDocument();
    void requestOtherDocument();
    void manageTemplates();

private:
    bool hasPerson();
    void openDocumentWindow(const QString &templateName);
    void failAndClose(const QString &error);

    Session &m_session;
    DocumentViewFactory m_viewFactory;
    int m_personId = 0;
    QString m_personNumber;
    PersonSearchPane *m_persons = nullptr;
    QGroupBox *m_templateGroup = nullptr;
    QGridLayout *m_templateGrid = nullptr;
    QButtonGroup *m_templates = nullptr;
    QLabel *m_busyLabel = nullptr;
};
