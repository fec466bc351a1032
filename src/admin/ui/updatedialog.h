#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class Session;
class UpdateClient;

// Form TfrmUpdate (系统更新)
// Checks the update address for a newer signed version of the program,
// downloads it with a progress bar after asking, and leaves it checked in the
// staging folder for the next start to put in place (admin/update.h). Created once by the login window and kept.
// For an installed copy it only says that the package manager updates it.
class UpdateDialog : public QDialog
{
    Q_OBJECT
public:
    // installFolder: the folder of the installed program (empty: the
    // executable's folder).
    explicit UpdateDialog(Session &session, const QString &installFolder = {}, QWidget *parent = nullptr);

public Q_SLOTS:
    void startUpdate();

private:
    void showFound(const QString &version);
    void install();
    void stop(const QString &reason);

    Session &m_session;
    QString m_installFolder;
    QLineEdit *m_addressEdit = nullptr;
    QPushButton *m_updateButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_statusLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    UpdateClient *m_client = nullptr;
    bool m_installedCopy = false;
};
