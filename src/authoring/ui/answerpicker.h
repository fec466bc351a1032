#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

// The answer picker: a small caption-less list of proposed answers below or
// beside the caret of the body. It never takes the keyboard from the body; a
// double-click inserts the answer at the caret and closes the list.
// Form TfrmXWBLDA (回答选择, shown without caption)
class AnswerPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 452;
    static constexpr int kHeight = 85;

    AnswerPicker(QPlainTextEdit *body, const QStringList &proposals, QWidget *parent = nullptr);

    // What the placement looks at, all in screen coordinates.
    struct Around
    {
        QRect caret;     // the caret (as high as its line)
        QRect paragraph; // the text of the caret's paragraph
        QRect previous;  // the text of the paragraph before it (the question); empty when none
        QRect client;    // the editor's client area
        QRect screen;    // the screen's available area
    };
    // Where the picker goes: never over the caret's paragraph nor over the
    // question above it. 5 pixels below the paragraph, as far left as the
    // caret and moved left to stay inside the editor's client area, when it
    // fits on the screen there; else beside the caret's line, to the right of
    // both paragraphs' text or to their left; else above them.
    static QPoint placement(const Around &around);

    // Shows the picker at the body's caret.
    void showAtCaret(const QRect &clientOnScreen);
    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void answerInserted(const QString &text);

private Q_SLOTS:
    void insertPickedAnswer(QListWidgetItem *item);

private:
    void placeAtCaret(const QRect &clientOnScreen);

    QPointer<QPlainTextEdit> m_body;
    QListWidget *m_list = nullptr;
};
