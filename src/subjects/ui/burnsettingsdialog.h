#pragma once

#include <QDialog>

class QLineEdit;
class Session;

// Form TfrmKPSZ (刻盘文件设置)
// Where the disc-burning program is: the path is chosen or typed, and saving
// writes it to the unit information file and the session at once. The window
// stays open after a save.
class BurnSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BurnSettingsDialog(Session &session, QWidget *parent = nullptr);

private Q_SLOTS:
    void chooseProgram();
    void save();

private:
    Session &m_session;
    QLineEdit *m_pathEdit = nullptr;
};
