#pragma once

#include "documents/ui/documentview.h"

#include "documents/documentstore.h"

#include <QWidget>

class PersonSearchPane;
class QBoxLayout;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class Session;

// Form TfrmCQBG_WSCX (文书查询)
// Finds stored documents by person or by document, opens them again in the
// document window and deletes them.
class DocumentQueryPage : public QWidget
{
    Q_OBJECT
public:
    // Its document windows edit in views of viewFactory (empty: the
    // program's embedded editor).
    explicit DocumentQueryPage(Session &session, DocumentViewFactory viewFactory = {}, QWidget *parent = nullptr);

    QString selectedDocumentNumber() const { return m_documentNumber; }
    QString selectedPersonNumber() const { return m_personNumber; }

public Q_SLOTS:
    void searchPersons();
    void searchDocuments();

private Q_SLOTS:
    void viewDocument();
    void deleteDocument();

private:
    enum Tab { ByPerson = 0, ByDocument = 1 };
    QWidget *buildPersonTab();
    QWidget *buildDocumentTab();
    // The row of "查看文书报告" and "删除文书报告" under a tab's list; the
    // buttons are named btnView/btnDelete + suffix.
    void addDocumentButtons(QWidget *tab, QBoxLayout *layout, const QString &suffix);
    QTableView *documentGrid(QWidget *parent, const QString &name, QStandardItemModel *model, const QList<int> &widths);
    bool listPersonDocuments();
    void documentClicked(const QModelIndex &index);
    QTableView *currentDocumentGrid() const;
    void reportFailure(const QString &error);

    Session &m_session;
    DocumentViewFactory m_viewFactory;
    int m_personId = 0;
    QString m_personNumber;
    QString m_documentNumber;
    QTabWidget *m_tabs = nullptr;
    PersonSearchPane *m_persons = nullptr;
    QStandardItemModel *m_personDocuments = nullptr;
    QTableView *m_personDocumentGrid = nullptr;
    QStandardItemModel *m_foundDocuments = nullptr;
    QTableView *m_foundDocumentGrid = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_referenceEdit = nullptr;
    QCheckBox *m_fromCheck = nullptr;
    QCheckBox *m_toCheck = nullptr;
    QDateEdit *m_fromDate = nullptr;
    QDateEdit *m_toDate = nullptr;
    QLineEdit *m_countEdit = nullptr;
    QLabel *m_resultLabel = nullptr;
};
