#include "authoring/ui/bodytoolbar.h"

#include "authoring/chinesesizes.h"
#include "authoring/ui/findreplacedialog.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/qahighlighter.h"
#include "authoring/ui/talktimerwidget.h"
#include "core/session.h"
#include "core/ui/flowlayout.h"
#include "core/utilities.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QMenu>
#include <QToolButton>

namespace {

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

QStringList BodyToolbar::chineseFontFamilies()
{
    QStringList out;
    for (const QString &f : QFontDatabase::families())
        if (isDoubleByteStart(f))
            out << f;
    if (out.isEmpty())
        out = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return out;
}

BodyToolbar::BodyToolbar(Session &session, QaBodyEditor *editor, QaHighlighter *highlighter, QWidget *parent)
    : QWidget(parent), m_session(session), m_editor(editor), m_highlighter(highlighter)
{
    setObjectName(QStringLiteral("pnlToolbar"));
    // The row wraps on a narrow screen rather than widening the window.
    auto *row = new FlowLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setLastAlignedRight(true);

    m_fontName = new QComboBox(this);
    m_fontName->setObjectName(QStringLiteral("cmbFontName"));
    m_fontName->setAccessibleName(QStringLiteral("字体"));
    m_fontName->addItems(chineseFontFamilies());
    m_fontName->setMinimumContentsLength(8);
    m_fontSize = new QComboBox(this);
    m_fontSize->setObjectName(QStringLiteral("cmbFontSize"));
    m_fontSize->setAccessibleName(QStringLiteral("字号"));
    m_fontSize->addItems(ChineseSizes::names());
    m_colour = new QCheckBox(QStringLiteral("颜色区分"), this);
    m_colour->setObjectName(QStringLiteral("chkColorSplit"));
    m_underline = new QCheckBox(QStringLiteral("下划线"), this);
    m_underline->setObjectName(QStringLiteral("chkUnderline"));
    row->addWidget(m_fontName);
    row->addWidget(m_fontSize);
    row->addWidget(m_colour);
    row->addWidget(m_underline);

    row->addWidget(toolButton(this, QStringLiteral("btnCut"), QStringLiteral("剪切"), QStringLiteral("剪切 Ctrl+X")));
    row->addWidget(toolButton(this, QStringLiteral("btnCopy"), QStringLiteral("复制"), QStringLiteral("复制 Ctrl+C")));
    row->addWidget(toolButton(this, QStringLiteral("btnPaste"), QStringLiteral("粘贴"), QStringLiteral("粘贴 Ctrl+V")));
    row->addWidget(toolButton(this, QStringLiteral("btnDelete"), QStringLiteral("删除"), QStringLiteral("删除")));
    row->addWidget(toolButton(this, QStringLiteral("btnUndo"), QStringLiteral("撤销"), QStringLiteral("撤销 Ctrl+Z")));
    row->addWidget(toolButton(this, QStringLiteral("btnRedo"), QStringLiteral("恢复"), QStringLiteral("恢复 Ctrl+Y")));
    connect(findChild<QToolButton *>(QStringLiteral("btnCut")), &QToolButton::clicked, editor, &QPlainTextEdit::cut);
    connect(findChild<QToolButton *>(QStringLiteral("btnCopy")), &QToolButton::clicked, editor, &QPlainTextEdit::copy);
    connect(findChild<QToolButton *>(QStringLiteral("btnPaste")), &QToolButton::clicked, editor,
            &QPlainTextEdit::paste);
    connect(findChild<QToolButton *>(QStringLiteral("btnDelete")), &QToolButton::clicked, editor,
            &QaBodyEditor::deleteSelection);
    connect(findChild<QToolButton *>(QStringLiteral("btnUndo")), &QToolButton::clicked, editor, &QPlainTextEdit::undo);
    connect(findChild<QToolButton *>(QStringLiteral("btnRedo")), &QToolButton::clicked, editor, &QPlainTextEdit::redo);

    m_find = new FindReplaceDialog(editor, this);
    auto *findButton = toolButton(this, QStringLiteral("btnFind"), QStringLiteral("查找"), QStringLiteral("查找"));
    findButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(findButton);
    menu->addAction(QStringLiteral("查找(Ctrl+F)"), this, &BodyToolbar::showFind);
    menu->addAction(QStringLiteral("查找下一个(F3)"), this, &BodyToolbar::findNext);
    menu->addAction(QStringLiteral("替换(Ctrl+R)"), this, &BodyToolbar::showReplace);
    menu->addAction(QStringLiteral("替换下一个(F4)"), this, &BodyToolbar::replaceNext);
    findButton->setMenu(menu);
    row->addWidget(findButton);

    m_timer = new TalkTimerWidget(this);
    row->addWidget(m_timer);

    connect(m_fontName, &QComboBox::textActivated, this, &BodyToolbar::chooseFont);
    connect(m_fontSize, &QComboBox::textActivated, this, &BodyToolbar::chooseSize);
    connect(m_colour, &QCheckBox::toggled, this, &BodyToolbar::switchColour);
    connect(m_underline, &QCheckBox::toggled, this, &BodyToolbar::switchUnderline);
}

void BodyToolbar::applyStoredSettings()
{
    QFont f = m_editor->font();
    f.setFamily(m_session.editorDisplay.fontName);
    f.setPointSize(ChineseSizes::points(m_session.editorDisplay.fontSize));
    m_editor->setFont(f);
    // A stored name that is not installed (such as "宋体" on a machine with
    // other Chinese fonts) stays offered: the font system draws it with a
    // substitute.
    int fontAt = m_fontName->findText(m_session.editorDisplay.fontName.trimmed());
    if (fontAt < 0 && !m_session.editorDisplay.fontName.trimmed().isEmpty()) {
        m_fontName->insertItem(0, m_session.editorDisplay.fontName.trimmed());
        fontAt = 0;
    }
    m_fontName->setCurrentIndex(fontAt);
    m_fontSize->setCurrentIndex(m_fontSize->findText(m_session.editorDisplay.fontSize.trimmed()));

    const QSignalBlocker b1(m_colour);
    const QSignalBlocker b2(m_underline);
    m_colour->setChecked(m_session.editorDisplay.colorSplit);
    m_underline->setChecked(m_session.editorDisplay.underline);
    m_highlighter->setDocument(m_colour->isChecked() ? m_editor->document() : nullptr);
    m_editor->setUnderline(m_underline->isChecked());
}

void BodyToolbar::writeSetting(const QString &key, const QString &value)
{
    QString error;
    if (!writeIni(m_session.paths.unitInfoFile(), QStringLiteral("docInfo"), key, value, &error))
        showFailure(error);
}

void BodyToolbar::chooseFont(const QString &family)
{
    QFont f = m_editor->font();
    f.setFamily(family);
    m_editor->setFont(f);
    m_session.editorDisplay.fontName = family;
    writeSetting(QStringLiteral("fontName"), family);
}

void BodyToolbar::chooseSize(const QString &size)
{
    QFont f = m_editor->font();
    f.setPointSize(ChineseSizes::points(size));
    m_editor->setFont(f);
    m_session.editorDisplay.fontSize = size;
    writeSetting(QStringLiteral("fontsize"), size);
}

void BodyToolbar::switchColour(bool on)
{
    m_highlighter->setDocument(on ? m_editor->document() : nullptr);
    m_session.editorDisplay.colorSplit = on;
    writeSetting(QStringLiteral("colorsplit"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void BodyToolbar::switchUnderline(bool on)
{
    m_editor->setUnderline(on);
    m_session.editorDisplay.underline = on;
    writeSetting(QStringLiteral("underline"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void BodyToolbar::showFind()
{
    m_find->showFind();
}

void BodyToolbar::findNext()
{
    if (m_editor->lastFindText().isEmpty())
        m_find->showFind();
    else
        m_editor->findNext();
}

void BodyToolbar::showReplace()
{
    m_find->showReplace();
}

void BodyToolbar::replaceNext()
{
    if (m_editor->lastFindText().isEmpty())
        m_find->showReplace();
    else
        m_editor->replaceNext();
}
