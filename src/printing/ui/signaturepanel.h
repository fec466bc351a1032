#pragma once

#include <QFrame>

class QLineEdit;

// The signature panel of the print preview: the confirmation sentence and the
// date the subject writes under it, in large type, and the link that saves the
// sentence into the print style.
class SignaturePanel : public QFrame
{
    Q_OBJECT
public:
    explicit SignaturePanel(QWidget *parent = nullptr);

    QString sentence() const;
    void setSentence(const QString &sentence);
    void setDateLine(const QString &dateLine);

Q_SIGNALS:
    void saveRequested();

private:
    QLineEdit *m_sentenceEdit = nullptr;
    QLineEdit *m_dateEdit = nullptr;
};
