#pragma once

#include <QWidget>

class CheckCodeResultsPane;
class QPlainTextEdit;
class QPushButton;
class Session;

// Form TfrmJYBL (校验笔录)
// The check of printed pages: the user types or pastes the check codes read
// from paper (one or more, with or without dashes, in any case) and sees for
// each which transcript, version and page it was printed for, whether that
// version is still the current one, and the page's text as printed (as far as
// he may see the transcript). Enter checks; Shift+Enter starts a new line.
// "打开PDF…" checks every page of a printed PDF the same way, and whether its
// text is still the text printed.
class CheckCodePage : public QWidget
{
    Q_OBJECT
public:
    explicit CheckCodePage(Session &session, QWidget *parent = nullptr);

    CheckCodeResultsPane *results() const { return m_results; }

public Q_SLOTS:
    // Looks up every code typed; false (after saying why) when the
    // installation's secret cannot be read.
    bool check();
    // Checks every page of a PDF file: its code looked up and its text
    // compared with the text the code was issued for, one row per page.
    // False (after saying why) when the file or the secret cannot be read.
    bool checkPdf(const QString &fileName);
    // "打开PDF…": asks for the file, then checkPdf().
    void openPdf();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Session &m_session;
    QPlainTextEdit *m_codesEdit = nullptr;
    QPushButton *m_checkButton = nullptr;
    QPushButton *m_openPdfButton = nullptr;
    CheckCodeResultsPane *m_results = nullptr;
};
