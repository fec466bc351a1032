#pragma once

#include <QDialog>

class QCheckBox;
class ProgramEnd;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Session;

// Form TfrmDWSZ (单位信息设置)
// The unit's particulars. Saving writes the unit information file and the unit
// line of the print style, then ends the program so that every copy of the
// values is read afresh at the next start.
class UnitInfoDialog : public QDialog
{
    Q_OBJECT
public:
    // What it saves or restores takes effect at the next start: it then asks
    // end for the end of the program.
    UnitInfoDialog(Session &session, ProgramEnd &end, QWidget *parent = nullptr);

public Q_SLOTS:
    void save();

private:
    Session &m_session;
    ProgramEnd &m_end;
    QLineEdit *m_unitNameEdit = nullptr;
    QLineEdit *m_unitShortNameEdit = nullptr;
    QLineEdit *m_askAddressEdit = nullptr;
    QLineEdit *m_fileShortEdit = nullptr;
    QLineEdit *m_fileUnitEdit = nullptr;
    QLineEdit *m_adminNoEdit = nullptr;
    QRadioButton *m_longDatetimeButton = nullptr;
    QRadioButton *m_shortDatetimeButton = nullptr;
    QCheckBox *m_idCardCheckBox = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};
