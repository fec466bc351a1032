#pragma once

#include <QWidget>

class BodyToolbar;
class QaBodyEditor;
class QaHighlighter;
class Session;

// The centre of the transcript editor: the question/answer body with its
// toolbar above it and its colouring, and room for the window's buttons below.
class BodyPane : public QWidget
{
    Q_OBJECT
public:
    explicit BodyPane(Session &session, QWidget *parent = nullptr);

    QaBodyEditor *body() const { return m_body; }
    BodyToolbar *toolbar() const { return m_toolbar; }
    QaHighlighter *highlighter() const { return m_highlighter; }

    // Colours questions and answers by the rules file, unless it is missing
    // or in use by another program.
    void loadHighlightRules(const QString &rulesFile);
    // The bar under the body.
    void setBottomBar(QWidget *bar);

private:
    QaBodyEditor *m_body = nullptr;
    QaHighlighter *m_highlighter = nullptr;
    BodyToolbar *m_toolbar = nullptr;
};
