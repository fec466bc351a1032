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
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kCustom = QStringLiteral("自定义");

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

PrintStyleDialog::PrintStyleDialog(const QString &programFolder, PrintStyle &style, QWidget *parent)
    : QDialog(parent), m_programFolder(programFolder), m_style(style)
{
    setObjectName(u"TfrmDYSZ"_s);
    setWindowTitle(u"笔录样式设置"_s);

    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->addWidget(
        buildGroup(u"1.页面设置（厘米）"_s, {u"leftmargin"_s, u"rightmargin"_s, u"topmargin"_s, u"bottommargin"_s}), 0,
        0);
    grid->addWidget(buildGroup(u"2.单位名称设置"_s,
                               {u"dwmc"_s, u"dwmc_align"_s, u"dwmc_left"_s, u"dwmc_top"_s, u"dwmc_jj"_s, u"dwmc_font"_s,
                                u"dwmc_size"_s, u"dwmc_bold"_s, u"dwmc1"_s, u"dwmc1_align"_s, u"dwmc1_left"_s,
                                u"dwmc1_top"_s, u"dwmc1_jj"_s, u"dwmc1_font"_s, u"dwmc1_size"_s, u"dwmc1_bold"_s}),
                    0, 1, 2, 1);
    grid->addWidget(buildGroup(u"3.笔录名称设置"_s, {u"blmc_align"_s, u"blmc_left"_s, u"blmc_top"_s, u"blmc_jj"_s,
                                                     u"blmc_font"_s, u"blmc_size"_s, u"blmc_bold"_s}),
                    1, 0);
    grid->addWidget(buildGroup(u"谈话次数设置"_s, {u"thcs_style"_s, u"thcs_align"_s, u"thcs_left"_s, u"thcs_top"_s,
                                                   u"thcs_jj"_s, u"thcs_font"_s, u"thcs_size"_s, u"thcs_bold"_s}),
                    2, 0);

    QWidget *particulars =
        buildGroup(u"4.笔录基本信息"_s, {u"gdnr_align"_s, u"gdnr_left"_s, u"gdnr_top"_s, u"gdnr_font"_s, u"gdnr_size"_s,
                                         u"gdnr_bold"_s, u"gdnr_linespace"_s});
    m_particularsArea = new QWidget;
    m_particularsArea->setObjectName(u"pnlGdnr"_s);
    m_particularsArea->setMinimumSize(420, 60);
    auto *advanced = new QPushButton(u"高级设置"_s);
    advanced->setObjectName(u"btnGJSZ"_s);
    connect(advanced, &QPushButton::clicked, this, &PrintStyleDialog::openParticularsFile);
    static_cast<QFormLayout *>(particulars->layout())->addRow(m_particularsArea);
    static_cast<QFormLayout *>(particulars->layout())->addRow(advanced);
    grid->addWidget(particulars, 2, 1);

    QWidget *body = buildGroup(u"5.笔录内容设置"_s, {u"thnr_font"_s, u"thnr_size"_s, u"thnr_bold"_s, u"thnr_gs"_s,
                                                     u"thnr_sj"_s, u"thnr_qm_wz"_s});
    auto *signatures = new QPushButton(u"设置"_s);
    signatures->setObjectName(u"btnQMSZ"_s);
    connect(signatures, &QPushButton::clicked, this, &PrintStyleDialog::openSignatureFile);
    static_cast<QFormLayout *>(body->layout())->addRow(signatures);
    grid->addWidget(body, 3, 0);
    grid->addWidget(
        buildGroup(u"6.页眉设置"_s, {u"header"_s, u"header_align"_s, u"header_left"_s, u"header_top"_s,
                                     u"header_font"_s, u"header_size"_s, u"header_bold"_s, u"header_syxs"_s}),
        3, 1);
    grid->addWidget(buildGroup(u"7.页脚设置"_s,
                               {u"footer_blqmmc"_s, u"footer_blqm_align"_s, u"footer_blqm_left"_s, u"footer_blqm_top"_s,
                                u"footer_blqm_font"_s, u"footer_blqm_size"_s, u"footer_blqm_bold"_s, u"footer_ym_gs"_s,
                                u"footer_ym_wz"_s, u"footer_ym_left"_s, u"footer_ym_top"_s, u"footer_ym_font"_s,
                                u"footer_ym_size"_s, u"footer_ym_bold"_s, u"footer_height"_s}),
                    4, 0, 1, 2);

    // Scope and the hidden transcript kind.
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
    m_kindBox->setEditable(true);
    m_kindBox->hide();
    scopeLayout->addWidget(m_kindBox);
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
    addButton(u"btnSave"_s, u"保存(&S)"_s, &PrintStyleDialog::save);
    addButton(u"btnRestore"_s, u"恢复默认设置(&R)"_s, &PrintStyleDialog::restoreDefaults);
    addButton(u"btnWordTemplate"_s, u"浏览导出WORD文件模版"_s, &PrintStyleDialog::openParticularsFile);
    addButton(u"btnStyleFolder"_s, u"浏览样式设置文件"_s, &PrintStyleDialog::openStyleFolder);
    auto *quit = new QPushButton(u"退出(&Q)"_s);
    quit->setObjectName(u"btnExit"_s);
    buttons->addWidget(quit);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto *main = new QVBoxLayout(this);
    main->addWidget(scroll);
    main->addLayout(buttons);
    fitWindowToScreen(this, QSize(980, 680));

    // Kind list: the dictionary's categories, else the three usual kinds.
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

    fillControls();
    buildParticularsBoxes(readParticulars(m_programFolder, m_style.suffix));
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
            if (QString::fromUtf16(k.key) == key && isEditedStyleKey(k)) {
                QWidget *control = makeStyleControl(k);
                m_controls.insert(key, control);
                form->addRow(key, control);
                break;
            }
        }
    }
    return box;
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
    const int width = std::max(420, m_particularsArea->width());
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
    openWithDefaultProgram(file);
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
    openWithDefaultProgram(QDir(m_programFolder).filePath(u"sys"_s));
}
