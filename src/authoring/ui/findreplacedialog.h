#pragma once

#include <QDialog>

class QaBodyEditor;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The find and replace box of the body editor (modeless). In find mode the
// replacement row is hidden.
// Form dlgFindReplace (查找 / 替换)
class FindReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    FindReplaceDialog(QaBodyEditor *editor, QWidget *parent = nullptr);

    void showFind();
    void showReplace();

private:
    void findNext();
    void replaceNext();
    void replaceAll();
    int flags() const;
    void notFound();

    QaBodyEditor *m_editor;
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QCheckBox *m_case;
    QCheckBox *m_backward;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceAllButton;
    QWidget *m_replaceRow;
};
