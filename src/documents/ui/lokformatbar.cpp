#include "documents/ui/lokformatbar.h"

#include "documents/lokevents.h"
#include "documents/ui/lokcanvas.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The type sizes of Chinese documents with their points, then plain points.
// clang-format off
const std::pair<const char16_t *, double> kNamedSizes[] = {
    {u"初号", 42}, {u"小初", 36}, {u"一号", 26}, {u"小一", 24}, {u"二号", 22}, {u"小二", 18},
    {u"三号", 16}, {u"小三", 15}, {u"四号", 14}, {u"小四", 12}, {u"五号", 10.5}, {u"小五", 9},
};
const double kPointSizes[] = {8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// clang-format on

QString pointText(double points)
{
    return QString::number(points, 'g', 4);
}

// The points a size box text stands for (a named size or a number), 0 when none.
double pointsOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const auto &[name, points] : kNamedSizes)
        if (trimmed == QString::fromUtf16(name))
            return points;
    bool ok = false;
    const double points = trimmed.toDouble(&ok);
    return ok && points >= 1 && points <= 999 ? points : 0;
}

} // namespace

LokFormatBar::LokFormatBar(LokCanvas *canvas, QWidget *parent) : QWidget(parent), m_canvas(canvas)
{
    setObjectName(u"lokFormatBar"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);

    m_fontBox = new QComboBox(this);
    m_fontBox->setObjectName(u"cmbFontName"_s);
    m_fontBox->setEditable(true);
    m_fontBox->setInsertPolicy(QComboBox::NoInsert);
    m_fontBox->setMinimumContentsLength(12);
    m_fontBox->setToolTip(u"字体"_s);
    m_fontBox->setFocusPolicy(Qt::ClickFocus);
    setFontNames(LokEvents::fontNames({}));
    layout->addWidget(m_fontBox);

    m_sizeBox = new QComboBox(this);
    m_sizeBox->setObjectName(u"cmbFontSize"_s);
    m_sizeBox->setEditable(true);
    m_sizeBox->setInsertPolicy(QComboBox::NoInsert);
    m_sizeBox->setMinimumContentsLength(4);
    m_sizeBox->setToolTip(u"字号"_s);
    m_sizeBox->setFocusPolicy(Qt::ClickFocus);
    for (const auto &[name, points] : kNamedSizes)
        m_sizeBox->addItem(QString::fromUtf16(name), points);
    for (const double points : kPointSizes)
        m_sizeBox->addItem(pointText(points), points);
    m_sizeBox->setCurrentIndex(-1);
    layout->addWidget(m_sizeBox);

    connect(m_fontBox, &QComboBox::activated, this, &LokFormatBar::fontChosen);
    connect(m_fontBox->lineEdit(), &QLineEdit::returnPressed, this, &LokFormatBar::fontChosen);
    connect(m_sizeBox, &QComboBox::activated, this, &LokFormatBar::sizeChosen);
    connect(m_sizeBox->lineEdit(), &QLineEdit::returnPressed, this, &LokFormatBar::sizeChosen);

    auto style = [](QToolButton *b, auto setter) {
        QFont f = b->font();
        setter(f);
        b->setFont(f);
    };
    style(addButton(u"tbBold"_s, u"B"_s, u"加粗 (Ctrl+B)"_s, ".uno:Bold", true), [](QFont &f) { f.setBold(true); });
    style(addButton(u"tbItalic"_s, u"I"_s, u"倾斜 (Ctrl+I)"_s, ".uno:Italic", true),
          [](QFont &f) { f.setItalic(true); });
    style(addButton(u"tbUnderline"_s, u"U"_s, u"下划线 (Ctrl+U)"_s, ".uno:Underline", true),
          [](QFont &f) { f.setUnderline(true); });
    layout->addSpacing(8);
    addButton(u"tbAlignLeft"_s, u"左对齐"_s, u"左对齐"_s, ".uno:LeftPara", true);
    addButton(u"tbAlignCenter"_s, u"居中"_s, u"居中"_s, ".uno:CenterPara", true);
    addButton(u"tbAlignRight"_s, u"右对齐"_s, u"右对齐"_s, ".uno:RightPara", true);
    addButton(u"tbAlignJustify"_s, u"两端对齐"_s, u"两端对齐"_s, ".uno:JustifyPara", true);
    layout->addSpacing(8);
    addButton(u"tbUndo"_s, u"撤销"_s, u"撤销 (Ctrl+Z)"_s, ".uno:Undo", false);
    addButton(u"tbRedo"_s, u"恢复"_s, u"恢复 (Ctrl+Y)"_s, ".uno:Redo", false);
    layout->addStretch(1);

    connect(m_canvas, &LokCanvas::commandStateChanged, this, &LokFormatBar::showState);
}

QToolButton *LokFormatBar::addButton(const QString &name, const QString &text, const QString &hint,
                                     const QByteArray &command, bool checkable)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    // The caret stays in the document.
    button->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(button);
    m_buttons.insert(QString::fromLatin1(command), button);
    connect(button, &QToolButton::clicked, this, [this, button, command, checkable] {
        // The button shows what the engine reports, not its own guess.
        if (checkable)
            button->setChecked(!button->isChecked());
        m_canvas->runCommand(command);
        m_canvas->setFocus();
    });
    return button;
}

void LokFormatBar::setFontNames(const QStringList &names)
{
    const QString current = m_fontBox->currentText();
    const QSignalBlocker block(m_fontBox);
    m_fontBox->clear();
    m_fontBox->addItems(names);
    m_fontBox->setEditText(current);
}

void LokFormatBar::showState(const QString &command, const QString &value)
{
    if (command == u".uno:CharFontName"_s) {
        const QSignalBlocker block(m_fontBox);
        m_fontBox->setEditText(value);
        return;
    }
    if (command == u".uno:FontHeight"_s) {
        const QSignalBlocker block(m_sizeBox);
        const double points = pointsOf(value);
        const int index = points > 0 ? m_sizeBox->findData(points) : -1;
        m_sizeBox->setEditText(index >= 0 ? m_sizeBox->itemText(index) : value);
        return;
    }
    QToolButton *button = m_buttons.value(command);
    if (!button)
        return;
    if (button->isCheckable())
        button->setChecked(LokEvents::isOn(value));
    else
        button->setEnabled(LokEvents::isOn(value));
}

void LokFormatBar::fontChosen()
{
    const QString family = m_fontBox->currentText().trimmed();
    if (family.isEmpty())
        return;
    m_canvas->runCommand(".uno:CharFontName", LokEvents::fontNameArguments(family));
    m_canvas->setFocus();
}

void LokFormatBar::sizeChosen()
{
    const double points = pointsOf(m_sizeBox->currentText());
    if (points <= 0)
        return;
    m_canvas->runCommand(".uno:FontHeight", LokEvents::fontHeightArguments(points));
    m_canvas->setFocus();
}
