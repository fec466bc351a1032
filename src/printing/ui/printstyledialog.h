#pragma once

#include "printing/printstyle.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;
class QWidget;

// Form TfrmDYSZ (笔录样式设置)
// The print style window "笔录样式设置": every key of the style in groups, the
// scope of the style, the particulars to show, save and restore. Ends with
// Accepted when it saved (the OK result), otherwise Rejected (Abort).
class PrintStyleDialog : public QDialog
{
    Q_OBJECT
public:
    PrintStyleDialog(const QString &programFolder, PrintStyle &style, QWidget *parent = nullptr);

    QWidget *control(const QString &key) const { return m_controls.value(key); }
    QList<QCheckBox *> particularsBoxes() const { return m_particularsBoxes; }

private Q_SLOTS:
    void save();
    void restoreDefaults();
    void openParticularsFile();
    void openSignatureFile();
    void openStyleFolder();
    void applyLocks();
    void signaturePositionChanged();

private:
    // The parts of the form, in their order from the top.
    void buildPageAndScope(QVBoxLayout *column);
    void buildParticularsGroup(QVBoxLayout *column);
    void buildBodyGroup(QVBoxLayout *column);
    void buildFooterGroup(QVBoxLayout *column);
    QHBoxLayout *buildButtons();
    // The kinds of the kind box: the dictionary's categories, else the three usual kinds.
    void fillKinds();
    // The locks between the position fields and the signature position follow their boxes.
    void connectLocks();
    void applyTitleLock();
    void addHole(QGridLayout *grid, int row, int col, const QString &caption, int width);
    QWidget *makeControl(const QString &key);
    QGridLayout *addGroup(QVBoxLayout *column, const QString &caption, const QString &name);
    QWidget *addField(QGridLayout *grid, int row, int col, const QString &caption, const QString &key,
                      Qt::Alignment alignment = {});
    void addCheck(QGridLayout *grid, int row, int col, const QString &caption, const QString &key);
    void addElementRow(QGridLayout *grid, int row, const QString &caption, const QString &first, const QString &prefix);
    void fillControls();
    void readControls();
    void buildParticularsBoxes(const QStringList &values);
    QString scopeFile(const QString &tail) const;
    void openScopeFile(const QString &tail);

    QString m_programFolder;
    PrintStyle &m_style;
    QHash<QString, QWidget *> m_controls; // by style key
    QComboBox *m_kindBox = nullptr;
    QRadioButton *m_oneStyleButton = nullptr;
    QRadioButton *m_perKindStyleButton = nullptr;
    QWidget *m_particularsArea = nullptr;
    QList<ParticularsItem> m_particulars;
    QList<QCheckBox *> m_particularsBoxes;
};
