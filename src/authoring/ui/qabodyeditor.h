#pragma once

#include "authoring/qaalternation.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <array>

// The question/answer text editor of the transcript window: Enter starts the
// next paragraph with the prefix that follows the question or answer above
// (else the alternating one), F1/F2 force one (through startParagraph), lines wrap at the window width with double
// spacing, the active line is drawn in maroon and, when switched on, a thin sky-blue rule is drawn under every line.
class QaBodyEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit QaBodyEditor(QWidget *parent = nullptr);

    // The line indent put before "问：" and "答：".
    void setTalkPrefix(const QString &prefix) { m_talkPrefix = prefix; }
    QString talkPrefix() const { return m_talkPrefix; }

    void setUnderline(bool on);
    bool underline() const { return m_underline; }

    // Replaces the whole text (one undo step is not kept: a new text).
    void setBodyText(const QString &text);
    // The body as stored: every line followed by CR LF.
    QString storedText() const;
    QStringList bodyLines() const;

    // Focuses the body; when the caret's line holds text a new line is made
    // (without a prefix); then the indent and the prefix are inserted.
    void startParagraph(QaAlternation::Prefix prefix);
    // Inserts text at the caret, replacing the selection, as one undo step.
    void insertAtCaret(const QString &text);
    void appendLine(const QString &text);
    void deleteSelection();

    // Searching: from the caret, wrapping once round the end. The last search
    // is remembered for findNext()/replaceNext() without arguments.
    bool find(const QString &text, QTextDocument::FindFlags flags);
    bool findNext();
    bool replaceNext(const QString &text, const QString &replacement, QTextDocument::FindFlags flags);
    bool replaceNext();
    int replaceAll(const QString &text, const QString &replacement, QTextDocument::FindFlags flags);
    QString lastFindText() const { return m_findText; }
    QString lastReplaceText() const { return m_replaceText; }
    QTextDocument::FindFlags lastFindFlags() const { return m_findFlags; }

    // Bookmarks 0-9: set at the caret, go to (false when not set).
    void setBookmark(int n);
    bool gotoBookmark(int n);

Q_SIGNALS:
    void enterPrefixInserted(QaAlternation::Prefix prefix);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void newLineWithIndent();
    void insertPrefix(QaAlternation::Prefix prefix);
    // The question or answer paragraph nearest above the caret's line.
    std::optional<QaAlternation::Prefix> nearestParagraphAbove() const;
    void highlightActiveLine();
    // Blank space below the end of the text is scrolled back as long as text
    // above it can take its place (the end stays whole in the pane).
    void fillViewToEnd();
    void fillViewToEndLater();
    bool findFrom(const QString &text, QTextDocument::FindFlags flags, const QTextCursor &from);

    QString m_talkPrefix;
    bool m_underline = true;
    bool m_enterPressed = false;
    bool m_fillPending = false;
    bool m_keepCaret = false;
    bool m_caretShown = true;
    QString m_findText;
    QString m_replaceText;
    QTextDocument::FindFlags m_findFlags;
    std::array<QTextCursor, 10> m_bookmarks;
};
