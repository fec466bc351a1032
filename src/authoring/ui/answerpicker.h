#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

// The answer picker: a small caption-less list of proposed answers below the
// caret of the body. It never takes the keyboard from the body; a
// double-click inserts the answer at the caret and closes the list.
// Form TfrmXWBLDA (回答选择, shown without caption)
class AnswerPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 452;
    static constexpr int kHeight = 85;

    AnswerPicker(QPlainTextEdit *body, const QStringList &proposals, QWidget *parent = nullptr);

    // Where the picker goes: 5 pixels below the caret (screen coordinates),
    // moved left or up so that it stays inside the editor's client area
    // (the bottom less 25 pixels).
    static QPoint placement(const QRect &caretOnScreen, const QRect &clientOnScreen);

    // Shows the picker at the body's caret.
    void showAtCaret(const QRect &clientOnScreen);
    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void answerInserted(const QString &text);

private Q_SLOTS:
    void insertPickedAnswer(QListWidgetItem *item);

private:
    QPointer<QPlainTextEdit> m_body;
    QListWidget *m_list = nullptr;
};
