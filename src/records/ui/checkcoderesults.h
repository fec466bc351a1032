#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QTableWidget;

// The results of a check: one row per code looked up (a typed code, or a page
// of a PDF) with its verdict, and the whole result of the chosen row (the
// transcript, version and page and the page's text as printed, as far as the
// user may see them) beside the list.
class CheckCodeResultsPane : public QWidget
{
    Q_OBJECT
public:
    struct Row
    {
        QString label;     // the first column: the code as printed, or "第3页"
        QString verdict;   // the verdict in full, the list's tool tip
        QString detail;    // the whole result, shown beside the list
        QString brief;     // the verdict in a few words, for the list
        bool good = false; // the code or page is of the current version as printed
    };

    explicit CheckCodeResultsPane(QWidget *parent = nullptr);

    // Shows rows and chooses the first one.
    void setResults(const QList<Row> &rows);
    const QList<Row> &results() const { return m_rows; }
    // The text shown for the chosen row.
    QString shownText() const;

private:
    void showChosen();

    QList<Row> m_rows;
    QTableWidget *m_grid = nullptr;
    QPlainTextEdit *m_detail = nullptr;
};
