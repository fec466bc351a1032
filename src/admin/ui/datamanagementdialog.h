#pragma once

#include <QDialog>

class ProgramEnd;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class Session;

// Form TfrmSJBF (数据管理)
// Backup, restore and clearing of the program's data. A backup copies the whole
// program folder into the chosen folder (admin/backup.h) with a progress dialog
// that can cancel it. A restore puts a checked backup copy back (admin/restore.h)
// and ends the program. Clearing deletes the transcripts, puts the factory
// dictionary back and ends the program.
class DataManagementDialog : public QDialog
{
    Q_OBJECT
public:
    // What it saves or restores takes effect at the next start: it then asks
    // end for the end of the program.
    DataManagementDialog(Session &session, ProgramEnd &end, QWidget *parent = nullptr);

public Q_SLOTS:
    void clearTestData();
    void chooseBackupFolder();
    void backUp();
    void chooseRestoreFolder();
    void restore();
    // Fills "备份列表" from the backup log, when there is one.
    void loadBackupList();

private:
    QWidget *makeBackupPage();
    QWidget *makeRestorePage();
    QWidget *makeClearPage();
    void chooseFolderInto(QLineEdit *box);

    Session &m_session;
    ProgramEnd &m_end;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_backupPathEdit = nullptr;
    QListWidget *m_backupList = nullptr;
    QLineEdit *m_restorePathEdit = nullptr;
    QPushButton *m_clearButton = nullptr;
};
