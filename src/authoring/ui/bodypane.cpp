#include "authoring/ui/bodypane.h"

#include "authoring/highlightrules.h"
#include "authoring/ui/bodytoolbar.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/qahighlighter.h"
#include "core/utilities.h"

#include <QFile>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BodyPane::BodyPane(Session &session, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"pnlBody"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_body = new QaBodyEditor(this);
    m_body->setAccessibleName(u"谈话内容"_s);
    m_highlighter = new QaHighlighter(this);
    m_toolbar = new BodyToolbar(session, m_body, m_highlighter, this);
    column->addWidget(m_toolbar);
    column->addWidget(m_body, 1);
}

void BodyPane::loadHighlightRules(const QString &rulesFile)
{
    if (const std::optional<QString> text = readTextFileUnlessInUse(rulesFile))
        m_highlighter->setRules(parseHighlightRules(*text));
}

void BodyPane::setBottomBar(QWidget *bar)
{
    layout()->addWidget(bar);
}
