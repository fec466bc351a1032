#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class Session;

// Form TfrmSJBF (数据管理)
// Backup, restore and clearing of the program's data. A backup copies the whole
// program folder into the chosen folder (admin/backup.h) with a progress dialog
// that can cancel it. Clearing deletes the transcripts, puts the factory
// dictionary back and ends the program. Restore is not offered yet: its
// controls are shown disabled.
class DataManagementDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DataManagementDialog(Session &session, QWidget *parent = nullptr);

public Q_SLOTS:
    void clearTestData();
    void chooseBackupFolder();
    void backUp();

private:
    QWidget *makeBackupPage();
    QWidget *makeRestorePage();
    QWidget *makeClearPage();

    Session &m_session;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_backupPathEdit = nullptr;
    QPushButton *m_clearButton = nullptr;
};
