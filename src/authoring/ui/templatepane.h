#pragma once

#include "authoring/questiontemplate.h"
#include "authoring/ui/answerpicker.h"

#include <QPointer>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class AnswerPicker;
class HeaderPane;
class QaBodyEditor;
class Session;

// What the template pane works on: the session (folders, the unit's talk
// prefix), the header it reads the particulars of the talk from, the body it
// writes into and the window over which its answer list is placed.
struct TemplatePaneContext
{
    Session &session;
    const HeaderPane &header;
    QaBodyEditor &body;
    QWidget &window;
};

// The editor's right-hand pane: the questions of the template of the talk
// type and the stock answers, each inserted into the body by a double-click,
// with the template commands (choose, apply, save).
class TemplatePane : public QWidget
{
    Q_OBJECT
public:
    TemplatePane(const TemplatePaneContext &context, QWidget *parent);

    // The template of a talk type (提问模板/<type>.txt): a missing file gives
    // an empty list, a file another program is writing leaves the list as it is.
    void loadTemplate(const QString &talkType);
    void loadTemplateFile(const QString &file);
    void loadStockAnswers();
    void closePicker();

    QListWidget *questions() const { return m_questions; }
    QListWidget *answers() const { return m_answers; }
    AnswerPicker *picker() const { return m_picker; }
    QString defaultAnswer() const { return m_defaultAnswer; }

    // The commands.
    void insertQuestion(int row);
    void insertStockAnswer(int row);
    void applyTemplate();
    void saveTemplate();

private:
    TalkParticulars particulars() const;
    QString templateFolder() const;

    TemplatePaneContext m_context;
    QuestionTemplate m_template;
    QListWidget *m_questions = nullptr;
    QListWidget *m_answers = nullptr;
    QPointer<AnswerPicker> m_picker;
    QString m_defaultAnswer;
};
