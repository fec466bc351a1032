/*
 * Names input boxes after the captions beside them. An event filter on the application catches the
 * Polish event of each widget and walks that widget's layout; grids, forms and other layouts have
 * their own way of finding neighbours, and all of them hand each candidate couple to pair, which
 * decides whether it is a caption and a box. Walking a layout again changes little, because a box
 * that has a name is passed over.
 */
#include "core/ui/labelbuddies.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace {

bool isInputBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w);
}

// A caption as a name: without its mnemonic ("(&U)"), the blanks that align it and
// its closing colon ("姓    名:" is "姓名").
QString captionName(QString text)
{
    // Must go before the single '&' is removed, or "密码(&P)：" would end as "密码(P)" instead of "密码".
    static const QRegularExpression mnemonic(QStringLiteral("[(（]&.[)）]"));
    text.remove(mnemonic);
    text.remove(u'&');
    text.remove(u' ');
    text.remove(QChar(0x3000));
    // Runs after the blanks are gone, so a colon followed by blanks is at the end by now.
    while (text.endsWith(u':') || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text;
}

void pair(QWidget *caption, QWidget *box)
{
    // The first caption to reach a box wins, and a name set by the window itself before this runs
    // is kept.
    if (!caption || !box || !isInputBox(box) || !box->accessibleName().isEmpty())
        return;
    QString text;
    if (auto *label = qobject_cast<QLabel *>(caption)) {
        if (label->buddy() && label->buddy() != box)
            return;
        // Markup would end up in the spoken name, so a label with any '<' in its text is skipped,
        // even a plain one.
        if (label->textFormat() == Qt::RichText || label->text().contains(u'<'))
            return;
        text = label->text();
        if (!captionName(text).isEmpty())
            label->setBuddy(box);
    } else if (auto *check = qobject_cast<QCheckBox *>(caption)) {
        text = check->text();
    }
    if (!captionName(text).isEmpty())
        box->setAccessibleName(captionName(text));
}

void pairGrid(QGridLayout *grid)
{
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c + 1 < grid->columnCount(); ++c) {
            QLayoutItem *here = grid->itemAtPosition(r, c);
            if (!here || !here->widget())
                continue;
            // The next cell that holds something else (a label may span columns).
            for (int next = c + 1; next < grid->columnCount(); ++next) {
                QLayoutItem *there = grid->itemAtPosition(r, next);
                // A spanning item is returned for each cell it covers. With a label over columns 0
                // and 1 and its box in column 2, the search from column 0 skips column 1 and pairs
                // at column 2.
                if (there == here)
                    continue;
                if (there && there->widget())
                    pair(here->widget(), there->widget());
                // Only the first different cell counts, even an empty one: a gap between caption
                // and box leaves them unpaired.
                break;
            }
        }
    }
}

void pairForm(QFormLayout *form)
{
    for (int r = 0; r < form->rowCount(); ++r) {
        QLayoutItem *label = form->itemAt(r, QFormLayout::LabelRole);
        QLayoutItem *field = form->itemAt(r, QFormLayout::FieldRole);
        if (label && field && label->widget() && field->widget())
            pair(label->widget(), field->widget());
    }
}

void pairLine(QLayout *line)
{
    QWidget *previous = nullptr;
    for (int i = 0; i < line->count(); ++i) {
        QLayoutItem *item = line->itemAt(i);
        // Spacing does not part a caption from its box, but a nested layout does: it has no
        // widget, so previous becomes null.
        if (item->spacerItem())
            continue;
        QWidget *w = item->widget();
        if (w && previous)
            pair(previous, w);
        previous = w;
    }
}

} // namespace

void pairLabelsWithBoxes(QLayout *layout)
{
    if (!layout)
        return;
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        pairGrid(grid);
    else if (auto *form = qobject_cast<QFormLayout *>(layout))
        pairForm(form);
    else
        pairLine(layout);
    // Reaches nested layouts only. A child widget's own layout is walked when that child gets its
    // Polish event.
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *inner = layout->itemAt(i)->layout())
            pairLabelsWithBoxes(inner);
    }
}

namespace {

class LabelBuddies : public QObject
{
public:
    explicit LabelBuddies(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("labelBuddies")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            pairLabelsWithBoxes(static_cast<QWidget *>(watched)->layout());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installLabelBuddies(QApplication &app)
{
    // The object name marks the filter as installed, so a second call does not add another.
    if (!app.findChild<QObject *>(QStringLiteral("labelBuddies"), Qt::FindDirectChildrenOnly))
        app.installEventFilter(new LabelBuddies(&app));
}
