#include "authoring/ui/templatepane.h"

#include "authoring/ui/answerpicker.h"
#include "authoring/ui/headerpane.h"
#include "authoring/ui/qabodyeditor.h"
#include "core/gbkcodec.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "core/utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QPushButton *paneButton(const QString &text, const char *name, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QStringList fileLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.isEmpty() ? QStringList() : t.split(u'\n');
}

} // namespace

TemplatePane::TemplatePane(const TemplatePaneContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("pnlTemplates"));
    QPushButton *choose =
        paneButton(QStringLiteral("选择模版"), "btnChooseTemplate", QStringLiteral("选择其他的提问模板"), this);
    QPushButton *apply = paneButton(QStringLiteral("套用当前模版"), "btnApplyTemplate", {}, this);
    QPushButton *save =
        paneButton(QStringLiteral("保存模版"), "btnSaveTemplate", QStringLiteral("将当前谈话问题保存为模板"), this);
    m_questions = new QListWidget(this);
    m_questions->setObjectName(QStringLiteral("lstQuestions"));
    m_questions->setWordWrap(true);
    m_answers = new QListWidget(this);
    m_answers->setObjectName(QStringLiteral("lstAnswers"));
    m_answers->setStyleSheet(QStringLiteral("QListWidget::item:selected { color: red; }"));

    connect(choose, &QPushButton::clicked, this, [this] {
        closePicker();
        const QString file = FileDialogs::getOpenFileName(this, QStringLiteral("打开文件"), templateFolder(),
                                                          QStringLiteral("文本文件(*.txt)"));
        if (!file.isEmpty())
            loadTemplateFile(file);
    });
    connect(apply, &QPushButton::clicked, this, &TemplatePane::applyTemplate);
    connect(save, &QPushButton::clicked, this, &TemplatePane::saveTemplate);
    connect(m_questions, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertQuestion(m_questions->row(item)); });
    connect(m_answers, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertStockAnswer(m_answers->row(item)); });

    // Two rows: the pane is a narrow column beside the body.
    auto *buttons = new QGridLayout;
    buttons->addWidget(choose, 0, 0);
    buttons->addWidget(save, 0, 1);
    buttons->addWidget(apply, 1, 0, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    auto *questionsCaption = new QLabel(QStringLiteral("提问模板内容,双击自动加入"), this);
    questionsCaption->setBuddy(m_questions);
    m_questions->setAccessibleName(QStringLiteral("提问模板内容"));
    layout->addWidget(questionsCaption);
    layout->addWidget(m_questions, 3);
    auto *answersCaption = new QLabel(QStringLiteral("常见提问回答内容,双击自动加入"), this);
    answersCaption->setBuddy(m_answers);
    m_answers->setAccessibleName(QStringLiteral("常见提问回答内容"));
    layout->addWidget(answersCaption);
    layout->addWidget(m_answers, 2);
    loadStockAnswers();
}

QString TemplatePane::templateFolder() const
{
    return m_context.session.paths.filePath(QStringLiteral("提问模板"));
}

TalkParticulars TemplatePane::particulars() const
{
    return {m_context.header.transcript(), m_context.session.unit.name, m_context.session.unit.shortName};
}

void TemplatePane::loadTemplate(const QString &talkType)
{
    loadTemplateFile(QDir(templateFolder()).filePath(talkType + QStringLiteral(".txt")));
}

void TemplatePane::loadTemplateFile(const QString &file)
{
    if (!QFileInfo::exists(file)) {
        m_template = {};
        m_questions->clear();
        return;
    }
    const std::optional<QString> text = readTextFileUnlessInUse(file);
    if (!text)
        return;
    m_template = parseQuestionTemplate(*text);
    m_questions->clear();
    m_questions->addItems(m_template.questions);
    if (m_questions->count() > 0)
        m_questions->setCurrentRow(0);
}

void TemplatePane::loadStockAnswers()
{
    const QString file = QDir(templateFolder()).filePath(QStringLiteral("回答.txt"));
    if (!QFileInfo::exists(file)) {
        m_answers->clear();
        return;
    }
    const std::optional<QString> text = readTextFileUnlessInUse(file);
    if (!text)
        return;
    m_answers->clear();
    m_answers->addItems(fileLines(*text));
}

void TemplatePane::closePicker()
{
    if (m_picker)
        m_picker->close(); // deletes itself
    m_picker = nullptr;
}

void TemplatePane::insertQuestion(int row)
{
    if (row < 0 || row >= m_template.questions.size())
        return;
    closePicker();
    const QString q = m_template.questions[row];
    const TalkParticulars p = particulars();
    const QString indent = m_context.session.unit.talkPrefix;
    SubstituteOptions options;
    options.transcriptName = false;

    QaBodyEditor *body = &m_context.body;
    QTextCursor c = body->textCursor();
    c.beginEditBlock();
    if (!c.block().text().isEmpty())
        c.insertBlock();
    c.insertText(indent + questionForBody(q, p, options));
    c.insertBlock();
    c.insertText(isQuestionWithPrefix(q) ? indent + QStringLiteral("答：") : indent);
    c.endEditBlock();
    body->setTextCursor(c);

    const QStringList proposals = q.contains(QStringLiteral("GRJL")) ? QStringList{indent + resumeSentence(p)}
                                                                     : answerProposals(m_template.lines, q, p);
    body->setFocus();
    if (!proposals.isEmpty()) {
        m_picker = new AnswerPicker(body, proposals, &m_context.window);
        connect(m_picker, &AnswerPicker::answerInserted, this, [this](const QString &a) { m_defaultAnswer = a; });
        const QRect client(m_context.window.mapToGlobal(QPoint(0, 0)), m_context.window.size());
        m_picker->showAtCaret(client);
        return;
    }
    m_defaultAnswer = ::defaultAnswer(q);
    if (!m_defaultAnswer.isEmpty() && m_answers->count() > 0) {
        const auto equal = m_answers->findItems(m_defaultAnswer, Qt::MatchExactly);
        m_answers->setCurrentItem(equal.isEmpty() ? m_answers->item(m_answers->count() - 1) : equal.first());
    }
}

void TemplatePane::insertStockAnswer(int row)
{
    if (row < 0 || row >= m_answers->count())
        return;
    closePicker();
    m_context.body.insertPlainText(m_answers->item(row)->text());
    m_context.body.setFocus();
}

void TemplatePane::applyTemplate()
{
    closePicker();
    QaBodyEditor *body = &m_context.body;
    QString text = body->toPlainText();
    text.remove(u'\n').remove(u'\r').remove(QChar::ParagraphSeparator);
    if (!text.isEmpty() &&
        showTableMessage(29, QStringLiteral("真的要套用模板吗？套用后，当前输入的谈话内容将会被清除！")) !=
            MsgResult::Ok)
        return;
    const QStringList lines = applyQuestionTemplate(m_template, particulars(), m_context.session.unit.talkPrefix);
    QTextCursor c(body->document());
    c.select(QTextCursor::Document);
    c.insertText(lines.join(u'\n'));
    if (m_questions->count() > 0)
        m_questions->setCurrentRow(0);
}

void TemplatePane::saveTemplate()
{
    closePicker();
    QString file =
        FileDialogs::getSaveFileName(this, QStringLiteral("保存模版"), templateFolder(), QStringLiteral("文件(*.txt)"));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    const QStringList questions = questionsOfBody(m_context.body.bodyLines());
    QString out;
    for (const QString &q : questions)
        out += q + QStringLiteral("\r\n");
    QString error;
    if (!Gbk::writeTextFile(file, out, &error)) {
        showFailure(error);
        return;
    }
    showTableMessage(24, QStringLiteral("保存成功"));
}
