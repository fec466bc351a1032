#include "printing/ui/printstyledialog.h"

#include "core/inifile.h"
#include "core/messages.h"
#include "core/ui/shellopen.h"
#include "core/ui/widgettools.h"
#include "core/ui/windowfit.h"
#include "printing/printstylesave.h"
#include "printing/ui/printstylecontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kCustom = QStringLiteral("自定义");
constexpr int kCaptionWidth = 64;
constexpr int kFirstFieldWidth = 150;
constexpr int kFontFieldWidth = 110;
constexpr int kChoiceFieldWidth = 88;
constexpr int kSizeFieldWidth = 64;
constexpr int kNumberFieldWidth = 48;
constexpr int kParticularsWidth = 700;

// The element whose alignment choice unlocks a pair of position fields.
const QList<QPair<QString, QString>> &positionOwners()
{
    static const QList<QPair<QString, QString>> owners = {{u"dwmc_align"_s, u"dwmc"_s},
                                                          {u"dwmc1_align"_s, u"dwmc1"_s},
                                                          {u"blmc_align"_s, u"blmc"_s},
                                                          {u"thcs_align"_s, u"thcs"_s},
                                                          {u"gdnr_align"_s, u"gdnr"_s},
                                                          {u"header_align"_s, u"header"_s},
                                                          {u"footer_blqm_align"_s, u"footer_blqm"_s},
                                                          {u"footer_ym_wz"_s, u"footer_ym"_s}};
    return owners;
}

} // namespace

// The first row: the page margins and the scope of the style.
void PrintStyleDialog::buildPageAndScope(QVBoxLayout *column)
{
    auto *scope = new QGroupBox(u"笔录样式作用范围"_s);
    scope->setObjectName(u"rgZYFW"_s);
    auto *scopeLayout = new QHBoxLayout(scope);
    m_oneStyleButton = new QRadioButton(u"所有类别笔录统一样式"_s);
    m_oneStyleButton->setObjectName(u"rbTYYS"_s);
    m_perKindStyleButton = new QRadioButton(u"所有类别笔录不同样式"_s);
    m_perKindStyleButton->setObjectName(u"rbBTYS"_s);
    scopeLayout->addWidget(m_oneStyleButton);
    scopeLayout->addWidget(m_perKindStyleButton);
    m_kindBox = new QComboBox;
    m_kindBox->setObjectName(u"cmbBLLB"_s);
    m_kindBox->setAccessibleName(u"笔录类别"_s);
    m_kindBox->setEditable(true);
    m_kindBox->hide();
    scopeLayout->addWidget(m_kindBox);
    scopeLayout->addStretch();

    QGridLayout *page = addGroup(nullptr, u"1.页面设置"_s, u"grpPage"_s);
    page->addWidget(new QLabel(u"页边距（厘米）"_s), 0, 0);
    addField(page, 0, 1, u"左"_s, u"leftmargin"_s);
    addField(page, 0, 3, u"右"_s, u"rightmargin"_s);
    addField(page, 0, 5, u"上"_s, u"topmargin"_s);
    addField(page, 0, 7, u"下"_s, u"bottommargin"_s);
    page->setColumnStretch(9, 1);
    auto *firstRow = new QHBoxLayout;
    firstRow->addWidget(page->parentWidget(), 1);
    firstRow->addWidget(scope, 1);
    column->addLayout(firstRow);
}

void PrintStyleDialog::buildParticularsGroup(QVBoxLayout *column)
{
    QGridLayout *particulars = addGroup(column, u"4.笔录基本信息"_s, u"grpParticulars"_s);
    addField(particulars, 0, 8, u"行距"_s, u"gdnr_linespace"_s);
    particulars->setColumnMinimumWidth(8, fontMetrics().horizontalAdvance(u"字间距"_s));
    addElementRow(particulars, 0, u"编排方式"_s, u"gdnr_align"_s, u"gdnr"_s);
    auto *shownLabel = new QLabel(u"显示项目"_s);
    particulars->addWidget(shownLabel, 1, 0, Qt::AlignTop);
    m_particularsArea = new QWidget;
    m_particularsArea->setObjectName(u"pnlGdnr"_s);
    m_particularsArea->setMinimumSize(kParticularsWidth, 25);
    particulars->addWidget(m_particularsArea, 1, 1, 1, 13);
    auto *advanced = new QPushButton(u"高级设置"_s);
    advanced->setObjectName(u"btnGJSZ"_s);
    connect(advanced, &QPushButton::clicked, this, &PrintStyleDialog::openParticularsFile);
    particulars->addWidget(advanced, 1, 14, 1, 2, Qt::AlignTop);
}

void PrintStyleDialog::buildBodyGroup(QVBoxLayout *column)
{
    QGridLayout *body = addGroup(column, u"5.笔录内容设置"_s, u"grpContent"_s);
    if (QWidget *font = addField(body, 0, 0, u"字体"_s, u"thnr_font"_s))
        font->setFixedWidth(kFontFieldWidth);
    if (QWidget *size = addField(body, 0, 2, u"字号"_s, u"thnr_size"_s))
        size->setFixedWidth(kSizeFieldWidth);
    addCheck(body, 0, 4, u"加粗"_s, u"thnr_bold"_s);
    addField(body, 0, 5, u"行线"_s, u"thnr_gs"_s);
    addField(body, 0, 7, u"缩进"_s, u"thnr_sj"_s);
    addField(body, 0, 9, u"签名位置"_s, u"thnr_qm_wz"_s);
    auto *signatures = new QPushButton(u"设置"_s);
    signatures->setObjectName(u"btnQMSZ"_s);
    signatures->setToolTip(u"签名内容设置"_s);
    connect(signatures, &QPushButton::clicked, this, &PrintStyleDialog::openSignatureFile);
    body->addWidget(signatures, 0, 11);
    addCheck(body, 0, 12, u"正文后印“（以下空白）”"_s, u"thnr_yxkb"_s);
    if (QWidget *closing = m_controls.value(u"thnr_yxkb"_s))
        closing->setToolTip(u"正文与签名之间留有空行时，在正文后的第一条空行印“（以下空白）”，"
                            u"签字后空行上不能再添写内容；签名单独落在一页时，正文最后两行随签名移到该页。"_s);
    body->setColumnStretch(13, 1);
}

void PrintStyleDialog::buildFooterGroup(QVBoxLayout *column)
{
    QGridLayout *footer = addGroup(column, u"7.页脚设置"_s, u"grpFooter"_s);
    addElementRow(footer, 0, u"签名文字"_s, u"footer_blqmmc"_s, u"footer_blqm"_s);
    addElementRow(footer, 1, u"页码格式"_s, u"footer_ym_gs"_s, u"footer_ym"_s);
    addField(footer, 2, 0, u"页脚高度"_s, u"footer_height"_s, Qt::AlignLeft);
    // The check-code switch and what it does, across the row: the fields
    // above keep the columns of the other groups.
    if (auto *codes = qobject_cast<QCheckBox *>(makeControl(u"footer_jym"_s))) {
        codes->setText(u"每页印校验码"_s);
        auto *codeNote = new QLabel(u"已保存的笔录打印或导出时，每页页脚印一个校验码，"
                                    u"凭它可在“校验笔录”中核对该页内容与版本。"_s);
        codeNote->setObjectName(u"lblJymNote"_s);
        auto *codeRow = new QHBoxLayout;
        codeRow->addWidget(codes);
        codeRow->addSpacing(12);
        codeRow->addWidget(codeNote, 1);
        footer->addLayout(codeRow, 2, 2, 1, 15);
    }
}

QHBoxLayout *PrintStyleDialog::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    auto addButton = [&](const QString &name, const QString &caption, void (PrintStyleDialog::*slot)()) {
        auto *b = new QPushButton(caption);
        b->setObjectName(name);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    addButton(u"btnWordTemplate"_s, u"浏览导出WORD文件模版"_s, &PrintStyleDialog::openParticularsFile);
    addButton(u"btnStyleFolder"_s, u"浏览样式设置文件"_s, &PrintStyleDialog::openStyleFolder);
    buttons->addStretch();
    addButton(u"btnSave"_s, u"保存(&S)"_s, &PrintStyleDialog::save);
    addButton(u"btnRestore"_s, u"恢复默认设置(&R)"_s, &PrintStyleDialog::restoreDefaults);
    auto *quit = new QPushButton(u"退出(&Q)"_s);
    quit->setObjectName(u"btnExit"_s);
    buttons->addWidget(quit);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    return buttons;
}

void PrintStyleDialog::fillKinds()
{
    QStringList kinds;
    for (const auto &e : IniDocument::load(QDir(m_programFolder).filePath(u"sys/zdxx.ini"_s)).entries(u"笔录类别"_s))
        kinds << e.second;
    if (kinds.isEmpty())
        kinds = {u"谈话笔录"_s, u"讯问笔录"_s, u"询问笔录"_s};
    m_kindBox->addItems(kinds);
    const qsizetype at = kinds.indexOf(m_style.kind);
    if (at >= 0)
        m_kindBox->setCurrentIndex(int(at));
    else
        m_kindBox->setEditText(m_style.blmc);
}

void PrintStyleDialog::connectLocks()
{
    for (const auto &owner : positionOwners()) {
        auto *combo = qobject_cast<QComboBox *>(m_controls.value(owner.first));
        if (combo)
            connect(combo, &QComboBox::currentTextChanged, this, &PrintStyleDialog::applyLocks);
    }
    if (auto *combo = qobject_cast<QComboBox *>(m_controls.value(u"thnr_qm_wz"_s)))
        connect(combo, &QComboBox::currentTextChanged, this, &PrintStyleDialog::signaturePositionChanged);
    applyLocks();
    connect(m_perKindStyleButton, &QRadioButton::toggled, this, &PrintStyleDialog::applyTitleLock);
    applyTitleLock();
}

PrintStyleDialog::PrintStyleDialog(const QString &programFolder, PrintStyle &style, QWidget *parent)
    : QDialog(parent), m_programFolder(programFolder), m_style(style)
{
    setObjectName(u"TfrmDYSZ"_s);
    setWindowTitle(u"笔录样式设置"_s);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);

    buildPageAndScope(column);

    QGridLayout *unit = addGroup(column, u"2.单位名称设置"_s, u"grpUnit"_s);
    addElementRow(unit, 0, u"第一行"_s, u"dwmc"_s, u"dwmc"_s);
    addElementRow(unit, 1, u"第二行"_s, u"dwmc1"_s, u"dwmc1"_s);

    QGridLayout *title = addGroup(column, u"3.笔录名称设置"_s, u"grpTitle"_s);
    addElementRow(title, 0, u"笔录名称"_s, u"blmc"_s, u"blmc"_s);

    QGridLayout *count = addGroup(column, u"谈话次数设置"_s, u"grpCount"_s);
    addElementRow(count, 0, u"显示方式"_s, u"thcs_style"_s, u"thcs"_s);

    buildParticularsGroup(column);
    buildBodyGroup(column);

    QGridLayout *header = addGroup(column, u"6.页眉设置"_s, u"grpHeader"_s);
    addElementRow(header, 0, u"页眉内容"_s, u"header"_s, u"header"_s);
    addCheck(header, 0, 15, u"首页显示"_s, u"header_syxs"_s);

    buildFooterGroup(column);

    column->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"scrStyle"_s);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    QHBoxLayout *buttons = buildButtons();

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 8);
    main->addWidget(scroll);
    main->addLayout(buttons);

    fillKinds();
    fillControls();
    buildParticularsBoxes(readParticulars(m_programFolder, m_style.suffix));
    connectLocks();

    // The whole form shows without scrolling where the screen has room for it
    // (with room for a scroll bar to spare: a window manager's fonts and
    // buttons may take a few pixels more than measured here).
    scroll->setMinimumSize(content->sizeHint());
    const int bar = QWidget::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize size = sizeHint() + QSize(bar, bar);
    scroll->setMinimumSize(0, 0);
    fitWindowToScreen(this, size);
}

QWidget *PrintStyleDialog::makeControl(const QString &key)
{
    for (const auto &k : printStyleKeys()) {
        if (QString::fromUtf16(k.key) == key && isEditedStyleKey(k)) {
            QWidget *control = makeStyleControl(k);
            m_controls.insert(key, control);
            return control;
        }
    }
    return nullptr;
}

QGridLayout *PrintStyleDialog::addGroup(QVBoxLayout *column, const QString &caption, const QString &name)
{
    auto *box = new QGroupBox(caption);
    box->setObjectName(name);
    auto *grid = new QGridLayout(box);
    // The group's caption gives the room above the first row.
    grid->setContentsMargins(8, 2, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    if (column)
        column->addWidget(box);
    return grid;
}

QWidget *PrintStyleDialog::addField(QGridLayout *grid, int row, int col, const QString &caption, const QString &key,
                                    Qt::Alignment alignment)
{
    QWidget *control = makeControl(key);
    if (!control)
        return nullptr;
    auto *label = new QLabel(caption);
    label->setObjectName(u"lbl_"_s + key);
    label->setBuddy(control);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, col);
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        const StyleValueType type = [&] {
            for (const auto &k : printStyleKeys())
                if (QString::fromUtf16(k.key) == key)
                    return k.type;
            return StyleValueType::Text;
        }();
        if (type != StyleValueType::Text)
            e->setFixedWidth(type == StyleValueType::Decimal ? 56 : kNumberFieldWidth);
    }
    grid->addWidget(control, row, col + 1, alignment);
    return control;
}

void PrintStyleDialog::addCheck(QGridLayout *grid, int row, int col, const QString &caption, const QString &key)
{
    if (auto *box = qobject_cast<QCheckBox *>(makeControl(key))) {
        box->setText(caption);
        grid->addWidget(box, row, col);
    }
}

void PrintStyleDialog::addElementRow(QGridLayout *grid, int row, const QString &caption, const QString &first,
                                     const QString &prefix)
{
    // The columns line up from one group to the next: the caption and the first
    // field have fixed widths, the rest the same captions in the same order.
    if (QWidget *control = addField(grid, row, 0, caption, first)) {
        control->setFixedWidth(kFirstFieldWidth);
        grid->itemAtPosition(row, 0)->widget()->setFixedWidth(kCaptionWidth);
    }
    const bool pageNumber = prefix == u"footer_ym";
    const QString alignKey = prefix + (pageNumber ? u"_wz"_s : u"_align"_s);
    if (alignKey == first)
        addHole(grid, row, 2, u"对齐方式"_s, kChoiceFieldWidth);
    else if (QWidget *align = addField(grid, row, 2, pageNumber ? u"位置"_s : u"对齐方式"_s, alignKey))
        align->setFixedWidth(kChoiceFieldWidth);
    addField(grid, row, 4, u"距左"_s, prefix + u"_left"_s);
    addField(grid, row, 6, u"距上"_s, prefix + u"_top"_s);
    if (!grid->itemAtPosition(row, 8) && !addField(grid, row, 8, u"字间距"_s, prefix + u"_jj"_s))
        addHole(grid, row, 8, u"字间距"_s, kNumberFieldWidth);
    if (QWidget *font = addField(grid, row, 10, u"字体"_s, prefix + u"_font"_s))
        font->setFixedWidth(kFontFieldWidth);
    if (QWidget *size = addField(grid, row, 12, u"字号"_s, prefix + u"_size"_s))
        size->setFixedWidth(kSizeFieldWidth);
    addCheck(grid, row, 14, u"加粗"_s, prefix + u"_bold"_s);
    grid->setColumnStretch(16, 1);
}

void PrintStyleDialog::addHole(QGridLayout *grid, int row, int col, const QString &caption, int width)
{
    // The place of a field the element does not have, kept so that the columns
    // after it line up with the other rows.
    auto *label = new QLabel(caption);
    auto *field = new QWidget;
    field->setFixedWidth(width);
    grid->addWidget(label, row, col);
    grid->addWidget(field, row, col + 1);
    for (QWidget *hole : {static_cast<QWidget *>(label), field}) {
        QSizePolicy policy = hole->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        hole->setSizePolicy(policy);
        hole->hide();
    }
}

void PrintStyleDialog::applyTitleLock()
{
    // With one style for every kind the title printed is the transcript kind, so
    // the title can be edited only for a kind's own style.
    auto *title = qobject_cast<QLineEdit *>(m_controls.value(u"blmc"_s));
    if (!title)
        return;
    if (m_perKindStyleButton->isChecked()) {
        unlockEditControl(title);
        title->setToolTip(QString());
    } else {
        title->setText(m_kindBox->currentText().trimmed());
        lockEditControl(title);
        title->setToolTip(u"所有类别笔录统一样式时，笔录名称为笔录类别"_s);
    }
}

void PrintStyleDialog::fillControls()
{
    m_perKindStyleButton->setChecked(m_style.print_ys.trimmed() == u"1");
    m_oneStyleButton->setChecked(m_style.print_ys.trimmed() != u"1");
    for (const auto &k : printStyleKeys())
        setStyleControlValue(m_controls.value(QString::fromUtf16(k.key)), m_style.*k.field);
}

void PrintStyleDialog::readControls()
{
    for (const auto &k : printStyleKeys()) {
        if (const auto value = styleControlValue(m_controls.value(QString::fromUtf16(k.key))))
            m_style.*k.field = *value;
    }
    m_style.kind = m_kindBox->currentText().trimmed();
}

void PrintStyleDialog::buildParticularsBoxes(const QStringList &values)
{
    qDeleteAll(m_particularsBoxes);
    m_particularsBoxes.clear();
    m_particulars.clear();
    // Boxes flow from 10 units in, a new row 25 units lower when the next does not fit.
    int x = 10, y = 0;
    const int width = std::max(kParticularsWidth, m_particularsArea->width());
    for (int i = 0; i < values.size(); ++i) {
        const ParticularsItem item = parseParticularsItem(values[i]);
        QString caption = item.labelFirst() ? item.label : item.trailing;
        caption.remove(u'：');
        caption.remove(u':');
        auto *box = new QCheckBox(caption, m_particularsArea);
        box->setObjectName(u"chkGdnr"_s + QString::number(i));
        box->setChecked(item.raw.trimmed().startsWith(u'S'));
        const int step = box->fontMetrics().horizontalAdvance(caption) + 30;
        if (x > 10 && x + step > width) {
            x = 10;
            y += 25;
        }
        box->move(x, y);
        box->show();
        x += step;
        m_particulars.append(item);
        m_particularsBoxes.append(box);
    }
    m_particularsArea->setMinimumHeight(y + 30);
}

void PrintStyleDialog::applyLocks()
{
    for (const auto &owner : positionOwners()) {
        auto *combo = qobject_cast<QComboBox *>(m_controls.value(owner.first));
        const bool custom = combo && combo->currentText() == kCustom;
        for (const char16_t *tail : {u"_left", u"_top"}) {
            QWidget *w = m_controls.value(owner.second + QString::fromUtf16(tail));
            if (!w)
                continue;
            if (custom)
                unlockEditControl(w);
            else
                lockEditControl(w);
        }
    }
}

void PrintStyleDialog::signaturePositionChanged()
{
    auto *combo = qobject_cast<QComboBox *>(m_controls.value(u"thnr_qm_wz"_s));
    if (!combo || combo->currentText() == u"每页尾部")
        return;
    for (const QString &key : {u"footer_blqm_top"_s, u"footer_ym_top"_s}) {
        if (auto *e = qobject_cast<QLineEdit *>(m_controls.value(key)))
            e->setText(u"0"_s);
    }
    m_style.footer_blqm_top = u"0"_s;
    m_style.footer_ym_top = u"0"_s;
}

void PrintStyleDialog::save()
{
    auto text = [this](const char16_t *key) {
        auto *e = qobject_cast<QLineEdit *>(m_controls.value(QString::fromUtf16(key)));
        return e ? e->text() : QString();
    };
    QString message;
    const int fault =
        marginFault(text(u"leftmargin"), text(u"rightmargin"), text(u"topmargin"), text(u"bottommargin"), &message);
    if (fault >= 0) {
        showMessage({u"提示"_s, message, MsgIcon::Error, MsgButtons::Ok});
        const char16_t *fields[] = {u"leftmargin", u"rightmargin", u"topmargin", u"bottommargin"};
        if (QWidget *w = m_controls.value(QString::fromUtf16(fields[fault])))
            w->setFocus();
        return;
    }
    const PrintStyle before = m_style;
    readControls();
    QList<bool> shown;
    for (QCheckBox *b : std::as_const(m_particularsBoxes))
        shown << b->isChecked();
    QString error;
    if (!savePrintStyle(m_programFolder, m_style, m_perKindStyleButton->isChecked(), m_particulars, shown, &error)) {
        m_style = before;
        showFailure(error);
        return;
    }
    fillControls();
    accept();
}

void PrintStyleDialog::restoreDefaults()
{
    if (showMessage({u"提示"_s, u"确定要恢复系统初始设置吗？"_s, MsgIcon::Question, MsgButtons::OkCancel}) !=
        MsgResult::Ok)
        return;
    QStringList particulars;
    if (!restoreFactoryStyle(m_programFolder, m_style, &particulars)) {
        showMessage({u"提示"_s, styleFileMissingMessage(), MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    fillControls();
    buildParticularsBoxes(particulars);
    applyLocks();
    applyTitleLock();
}

QString PrintStyleDialog::scopeFile(const QString &tail) const
{
    const QString suffix = m_perKindStyleButton->isChecked() ? u'_' + m_kindBox->currentText().trimmed() : QString();
    return styleFilePath(m_programFolder, suffix, tail);
}

void PrintStyleDialog::openScopeFile(const QString &tail)
{
    const QString file = scopeFile(tail);
    if (!QFileInfo::exists(file)) {
        showMessage({u"提示"_s, u"文件不存在，请先点击'保存'按钮保存设置后再尝试！"_s, MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    openForUser(file);
}

void PrintStyleDialog::openParticularsFile()
{
    openScopeFile(u"_gdnr"_s);
}

void PrintStyleDialog::openSignatureFile()
{
    openScopeFile(u"_thnrqm"_s);
}

void PrintStyleDialog::openStyleFolder()
{
    openForUser(QDir(m_programFolder).filePath(u"sys"_s));
}
