#pragma once

#include <QDialog>

class QPlainTextEdit;
class Session;

// 问话内容查看: the questions and answers of one transcript (thxx.id), read-only.
// Form TfrmNRCK (问话内容查看)
class ContentViewDialog : public QDialog
{
    Q_OBJECT
public:
    ContentViewDialog(Session &session, const QString &transcriptId, QWidget *parent = nullptr);

    // False when the transcript could not be read (the failure was reported).
    bool loaded() const { return m_loaded; }
    QString text() const;

private:
    QPlainTextEdit *m_text = nullptr;
    bool m_loaded = false;
};
