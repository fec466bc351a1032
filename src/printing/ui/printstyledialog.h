#pragma once

#include "printing/printstyle.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

// The print style window "笔录样式设置": every key of the style in groups, the
// scope of the style, the particulars to show, save and restore. Ends with
// Accepted when it saved (the OK result), otherwise Rejected (Abort).
class PrintStyleDialog : public QDialog
{
    Q_OBJECT
public:
    PrintStyleDialog(const QString &programFolder, PrintStyle &style, QWidget *parent = nullptr);

    QWidget *control(const QString &key) const { return m_controls.value(key); }
    QList<QCheckBox *> particularsBoxes() const { return m_itemBoxes; }

private Q_SLOTS:
    void btnSaveClick();
    void btnRestoreClick();
    void btnAdvancedClick();
    void btnSignatureFileClick();
    void btnStyleFolderClick();

private:
    QWidget *buildGroup(const QString &caption, const QStringList &keys);
    QWidget *makeControl(const PrintStyleKey &key);
    void fillControls();
    void readControls();
    void buildParticularsBoxes(const QStringList &values);
    void applyLocks();
    void signaturePositionChanged();
    QString scopeFile(const QString &tail) const;
    void openScopeFile(const QString &tail);

    QString m_folder;
    PrintStyle &m_style;
    QHash<QString, QWidget *> m_controls;
    QComboBox *m_kind = nullptr;
    QRadioButton *m_scopeAll = nullptr;
    QRadioButton *m_scopePerKind = nullptr;
    QWidget *m_itemsArea = nullptr;
    QList<ParticularsItem> m_items;
    QList<QCheckBox *> m_itemBoxes;
};
