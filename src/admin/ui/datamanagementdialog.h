#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;
class Session;

// Form TfrmSJBF (数据管理)
// Backup, restore and clearing of the program's data. Clearing deletes the
// transcripts, puts the factory dictionary back and ends the program. Backup
// and restore are not offered yet: their controls are shown disabled.
class DataManagementDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DataManagementDialog(Session &session, QWidget *parent = nullptr);

public Q_SLOTS:
    void clearTestData();

private:
    QWidget *makeBackupPage();
    QWidget *makeRestorePage();
    QWidget *makeClearPage();

    Session &m_session;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_clearButton = nullptr;
};
