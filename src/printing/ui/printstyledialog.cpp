#include "printing/ui/printstyledialog.h"

#include "core/inifile.h"
#include "core/messages.h"
#include "core/ui/shellopen.h"
#include "core/ui/widgettools.h"
#include "printing/printstylesave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kCustom = QStringLiteral("自定义");

// The keys the window does not edit; they are saved with their values in the style.
bool isEditedKey(const PrintStyleKey &k)
{
    static const QStringList notEdited = {u"pagewidth"_s, u"pageheight"_s, u"blmc_topline"_s,
                                          u"blmc_topline_top"_s, u"gdnr_topline"_s, u"gdnr_topline_top"_s,
                                          u"thnr_hs"_s, u"thnr_linespace"_s, u"footer_fgx"_s,
                                          u"dyqmts"_s, u"gdnr_blsy_hs"_s, u"dcthnrqz"_s, u"blmc"_s};
    return !notEdited.contains(QString::fromUtf16(k.key));
}

QStringList choicesFor(const QString &key)
{
    if (key.endsWith(u"_align")) {
        if (key == u"gdnr_align")
            return {u"自动编排"_s, u"自定义"_s};
        return {u"居左"_s, u"居中"_s, u"居右"_s, u"自定义"_s};
    }
    if (key == u"thcs_style")
        return {u"不显示"_s, u"阿拉伯数字[1]"_s, u"中文数字[一]"_s};
    if (key == u"thnr_gs")
        return {u"带虚线"_s, u"带实线"_s, u"空白"_s};
    if (key == u"thnr_sj")
        return {u"无"_s, u"悬挂缩进"_s, u"首行缩进"_s};
    if (key == u"thnr_qm_wz")
        return {u"不显示"_s, u"内容尾部"_s, u"每页尾部"_s, u"末页尾部"_s};
    if (key == u"footer_ym_wz")
        return {u"右下角"_s, u"右上角"_s, u"自定义"_s};
    return {};
}

// Page number styles: the shown item and its stored code.
const QList<QPair<QString, QString>> &pageNumberStyles()
{
    static const QList<QPair<QString, QString>> styles = {{u"显示第X页码值、共X页码值"_s, u"3"_s},
                                                          {u"只显示第X页码值"_s, u"1"_s},
                                                          {u"只显示共X页码值"_s, u"2"_s},
                                                          {u"不显示第X页码值、共X页码值"_s, u"0"_s}};
    return styles;
}

QStringList chineseFontNames()
{
    QStringList names = {u"宋体"_s, u"仿宋"_s, u"黑体"_s, u"楷体"_s};
    for (const QString &f : QFontDatabase::families()) {
        if (!f.isEmpty() && f.at(0).unicode() >= 0x80 && !names.contains(f))
            names << f;
    }
    return names;
}

// The element whose alignment choice unlocks a pair of position fields.
const QList<QPair<QString, QString>> &positionOwners()
{
    static const QList<QPair<QString, QString>> owners = {
        {u"dwmc_align"_s, u"dwmc"_s},       {u"dwmc1_align"_s, u"dwmc1"_s},
        {u"blmc_align"_s, u"blmc"_s},       {u"thcs_align"_s, u"thcs"_s},
        {u"gdnr_align"_s, u"gdnr"_s},       {u"header_align"_s, u"header"_s},
        {u"footer_blqm_align"_s, u"footer_blqm"_s}, {u"footer_ym_wz"_s, u"footer_ym"_s}};
    return owners;
}

} // namespace

PrintStyleDialog::PrintStyleDialog(const QString &programFolder, PrintStyle &style, QWidget *parent)
    : QDialog(parent), m_folder(programFolder), m_style(style)
{
    setObjectName(u"TfrmDYSZ"_s);
    setWindowTitle(u"笔录样式设置"_s);

    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->addWidget(buildGroup(u"1.页面设置（厘米）"_s, {u"leftmargin"_s, u"rightmargin"_s, u"topmargin"_s,
                                                          u"bottommargin"_s}),
                    0, 0);
    grid->addWidget(buildGroup(u"2.单位名称设置"_s,
                               {u"dwmc"_s, u"dwmc_align"_s, u"dwmc_left"_s, u"dwmc_top"_s, u"dwmc_jj"_s,
                                u"dwmc_font"_s, u"dwmc_size"_s, u"dwmc_bold"_s, u"dwmc1"_s, u"dwmc1_align"_s,
                                u"dwmc1_left"_s, u"dwmc1_top"_s, u"dwmc1_jj"_s, u"dwmc1_font"_s,
                                u"dwmc1_size"_s, u"dwmc1_bold"_s}),
                    0, 1, 2, 1);
    grid->addWidget(buildGroup(u"3.笔录名称设置"_s, {u"blmc_align"_s, u"blmc_left"_s, u"blmc_top"_s, u"blmc_jj"_s,
                                                       u"blmc_font"_s, u"blmc_size"_s, u"blmc_bold"_s}),
                    1, 0);
    grid->addWidget(buildGroup(u"谈话次数设置"_s, {u"thcs_style"_s, u"thcs_align"_s, u"thcs_left"_s,
                                                    u"thcs_top"_s, u"thcs_jj"_s, u"thcs_font"_s, u"thcs_size"_s,
                                                    u"thcs_bold"_s}),
                    2, 0);

    QWidget *particulars = buildGroup(u"4.笔录基本信息"_s, {u"gdnr_align"_s, u"gdnr_left"_s, u"gdnr_top"_s,
                                                            u"gdnr_font"_s, u"gdnr_size"_s, u"gdnr_bold"_s,
                                                            u"gdnr_linespace"_s});
    m_itemsArea = new QWidget;
    m_itemsArea->setObjectName(u"pnlGdnr"_s);
    m_itemsArea->setMinimumSize(420, 60);
    auto *advanced = new QPushButton(u"高级设置"_s);
    advanced->setObjectName(u"btnGJSZ"_s);
    connect(advanced, &QPushButton::clicked, this, &PrintStyleDialog::btnAdvancedClick);
    static_cast<QFormLayout *>(particulars->layout())->addRow(m_itemsArea);
    static_cast<QFormLayout *>(particulars->layout())->addRow(advanced);
    grid->addWidget(particulars, 2, 1);

    QWidget *body = buildGroup(u"5.笔录内容设置"_s, {u"thnr_font"_s, u"thnr_size"_s, u"thnr_bold"_s,
                                                       u"thnr_gs"_s, u"thnr_sj"_s, u"thnr_qm_wz"_s});
    auto *signatures = new QPushButton(u"设置"_s);
    signatures->setObjectName(u"btnQMSZ"_s);
    connect(signatures, &QPushButton::clicked, this, &PrintStyleDialog::btnSignatureFileClick);
    static_cast<QFormLayout *>(body->layout())->addRow(signatures);
    grid->addWidget(body, 3, 0);
    grid->addWidget(buildGroup(u"6.页眉设置"_s, {u"header"_s, u"header_align"_s, u"header_left"_s,
                                                  u"header_top"_s, u"header_font"_s, u"header_size"_s,
                                                  u"header_bold"_s, u"header_syxs"_s}),
                    3, 1);
    grid->addWidget(buildGroup(u"7.页脚设置"_s,
                               {u"footer_blqmmc"_s, u"footer_blqm_align"_s, u"footer_blqm_left"_s,
                                u"footer_blqm_top"_s, u"footer_blqm_font"_s, u"footer_blqm_size"_s,
                                u"footer_blqm_bold"_s, u"footer_ym_gs"_s, u"footer_ym_wz"_s, u"footer_ym_left"_s,
                                u"footer_ym_top"_s, u"footer_ym_font"_s, u"footer_ym_size"_s,
                                u"footer_ym_bold"_s, u"footer_height"_s}),
                    4, 0, 1, 2);

    // Scope and the hidden transcript kind.
    auto *scope = new QGroupBox(u"笔录样式作用范围"_s);
    scope->setObjectName(u"rgZYFW"_s);
    auto *scopeLayout = new QHBoxLayout(scope);
    m_scopeAll = new QRadioButton(u"所有类别笔录统一样式"_s);
    m_scopeAll->setObjectName(u"rbTYYS"_s);
    m_scopePerKind = new QRadioButton(u"所有类别笔录不同样式"_s);
    m_scopePerKind->setObjectName(u"rbBTYS"_s);
    scopeLayout->addWidget(m_scopeAll);
    scopeLayout->addWidget(m_scopePerKind);
    m_kind = new QComboBox;
    m_kind->setObjectName(u"cmbBLLB"_s);
    m_kind->setEditable(true);
    m_kind->hide();
    scopeLayout->addWidget(m_kind);
    grid->addWidget(scope, 5, 0, 1, 2);

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);

    auto *buttons = new QHBoxLayout;
    auto addButton = [&](const QString &name, const QString &caption, void (PrintStyleDialog::*slot)()) {
        auto *b = new QPushButton(caption);
        b->setObjectName(name);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    addButton(u"btnSave"_s, u"保存(&S)"_s, &PrintStyleDialog::btnSaveClick);
    addButton(u"btnRestore"_s, u"恢复默认设置(&R)"_s, &PrintStyleDialog::btnRestoreClick);
    addButton(u"btnWordTemplate"_s, u"浏览导出WORD文件模版"_s, &PrintStyleDialog::btnAdvancedClick);
    addButton(u"btnStyleFolder"_s, u"浏览样式设置文件"_s, &PrintStyleDialog::btnStyleFolderClick);
    auto *quit = new QPushButton(u"退出(&Q)"_s);
    quit->setObjectName(u"btnExit"_s);
    buttons->addWidget(quit);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto *main = new QVBoxLayout(this);
    main->addWidget(scroll);
    main->addLayout(buttons);
    resize(980, 720);

    // Kind list: the dictionary's categories, else the three usual kinds.
    QStringList kinds;
    for (const auto &e : IniDocument::load(QDir(m_folder).filePath(u"sys/zdxx.ini"_s)).entries(u"笔录类别"_s))
        kinds << e.second;
    if (kinds.isEmpty())
        kinds = {u"谈话笔录"_s, u"讯问笔录"_s, u"询问笔录"_s};
    m_kind->addItems(kinds);
    const qsizetype at = kinds.indexOf(m_style.kind);
    if (at >= 0)
        m_kind->setCurrentIndex(int(at));
    else
        m_kind->setEditText(m_style.blmc);

    fillControls();
    buildParticularsBoxes(readParticulars(m_folder, m_style.suffix));
    for (const auto &owner : positionOwners()) {
        auto *combo = qobject_cast<QComboBox *>(m_controls.value(owner.first));
        if (combo)
            connect(combo, &QComboBox::currentTextChanged, this, &PrintStyleDialog::applyLocks);
    }
    if (auto *combo = qobject_cast<QComboBox *>(m_controls.value(u"thnr_qm_wz"_s)))
        connect(combo, &QComboBox::currentTextChanged, this, &PrintStyleDialog::signaturePositionChanged);
    applyLocks();
}

QWidget *PrintStyleDialog::buildGroup(const QString &caption, const QStringList &keys)
{
    auto *box = new QGroupBox(caption);
    auto *form = new QFormLayout(box);
    for (const QString &key : keys) {
        for (const auto &k : printStyleKeys()) {
            if (QString::fromUtf16(k.key) == key && isEditedKey(k)) {
                form->addRow(key, makeControl(k));
                break;
            }
        }
    }
    return box;
}

QWidget *PrintStyleDialog::makeControl(const PrintStyleKey &k)
{
    const QString key = QString::fromUtf16(k.key);
    QWidget *w = nullptr;
    switch (k.type) {
    case StyleValueType::Flag:
        w = new QCheckBox;
        w->setObjectName(u"chk_"_s + key);
        break;
    case StyleValueType::Integer:
    case StyleValueType::Decimal:
    case StyleValueType::Text: {
        auto *e = new QLineEdit;
        if (k.type == StyleValueType::Integer)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*"_s), e));
        else if (k.type == StyleValueType::Decimal)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*\\.?\\d*"_s), e));
        w = e;
        w->setObjectName(u"edt_"_s + key);
        break;
    }
    default: {
        auto *c = new QComboBox;
        if (key == u"footer_ym_gs") {
            for (const auto &s : pageNumberStyles())
                c->addItem(s.first, s.second);
        } else if (k.type == StyleValueType::FontName) {
            c->setEditable(true);
            c->addItems(chineseFontNames());
        } else if (k.type == StyleValueType::SizeName) {
            c->addItems(sizeNames());
        } else {
            c->addItems(choicesFor(key));
        }
        w = c;
        w->setObjectName(u"cmb_"_s + key);
        break;
    }
    }
    m_controls.insert(key, w);
    return w;
}

void PrintStyleDialog::fillControls()
{
    m_scopePerKind->setChecked(m_style.print_ys.trimmed() == u"1");
    m_scopeAll->setChecked(m_style.print_ys.trimmed() != u"1");
    for (const auto &k : printStyleKeys()) {
        QWidget *w = m_controls.value(QString::fromUtf16(k.key));
        const QString &v = m_style.*k.field;
        if (auto *chk = qobject_cast<QCheckBox *>(w)) {
            chk->setChecked(v.trimmed() == u"1");
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(v);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            int i = c->findData(v.trimmed());
            if (i < 0)
                i = c->findText(v.trimmed());
            if (i >= 0)
                c->setCurrentIndex(i);
            else if (c->isEditable())
                c->setEditText(v);
        }
    }
}

void PrintStyleDialog::readControls()
{
    for (const auto &k : printStyleKeys()) {
        QWidget *w = m_controls.value(QString::fromUtf16(k.key));
        QString &v = m_style.*k.field;
        if (auto *chk = qobject_cast<QCheckBox *>(w))
            v = chk->isChecked() ? u"1"_s : u"0"_s;
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            v = e->text().trimmed();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            v = c->currentData().isValid() ? c->currentData().toString() : c->currentText().trimmed();
    }
    m_style.kind = m_kind->currentText().trimmed();
}

void PrintStyleDialog::buildParticularsBoxes(const QStringList &values)
{
    qDeleteAll(m_itemBoxes);
    m_itemBoxes.clear();
    m_items.clear();
    // Boxes flow from 10 units in, a new row 25 units lower when the next does not fit.
    int x = 10, y = 0;
    const int width = std::max(420, m_itemsArea->width());
    for (int i = 0; i < values.size(); ++i) {
        const ParticularsItem item = parseParticularsItem(values[i]);
        QString caption = item.labelFirst() ? item.label : item.trailing;
        caption.remove(u'：');
        caption.remove(u':');
        auto *box = new QCheckBox(caption, m_itemsArea);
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
        m_items.append(item);
        m_itemBoxes.append(box);
    }
    m_itemsArea->setMinimumHeight(y + 30);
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

void PrintStyleDialog::btnSaveClick()
{
    auto text = [this](const char16_t *key) {
        auto *e = qobject_cast<QLineEdit *>(m_controls.value(QString::fromUtf16(key)));
        return e ? e->text() : QString();
    };
    QString message;
    const int fault = marginFault(text(u"leftmargin"), text(u"rightmargin"), text(u"topmargin"),
                                  text(u"bottommargin"), &message);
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
    for (QCheckBox *b : std::as_const(m_itemBoxes))
        shown << b->isChecked();
    QString error;
    if (!savePrintStyle(m_folder, m_style, m_scopePerKind->isChecked(), m_items, shown, &error)) {
        m_style = before;
        showFailure(error);
        return;
    }
    fillControls();
    accept();
}

void PrintStyleDialog::btnRestoreClick()
{
    if (showMessage({u"提示"_s, u"确定要恢复系统初始设置吗？"_s, MsgIcon::Question, MsgButtons::OkCancel}) !=
        MsgResult::Ok)
        return;
    QStringList particulars;
    if (!restoreFactoryStyle(m_folder, m_style, &particulars)) {
        showMessage({u"提示"_s, styleFileMissingMessage(), MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    fillControls();
    buildParticularsBoxes(particulars);
    applyLocks();
}

QString PrintStyleDialog::scopeFile(const QString &tail) const
{
    const QString suffix = m_scopePerKind->isChecked() ? u'_' + m_kind->currentText().trimmed() : QString();
    return styleFilePath(m_folder, suffix, tail);
}

void PrintStyleDialog::openScopeFile(const QString &tail)
{
    const QString file = scopeFile(tail);
    if (!QFileInfo::exists(file)) {
        showMessage({u"提示"_s, u"文件不存在，请先点击'保存'按钮保存设置后再尝试！"_s, MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    openWithDefaultProgram(file);
}

void PrintStyleDialog::btnAdvancedClick()
{
    openScopeFile(u"_gdnr"_s);
}

void PrintStyleDialog::btnSignatureFileClick()
{
    openScopeFile(u"_thnrqm"_s);
}

void PrintStyleDialog::btnStyleFolderClick()
{
    openWithDefaultProgram(QDir(m_folder).filePath(u"sys"_s));
}
