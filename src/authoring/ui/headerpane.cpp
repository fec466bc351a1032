#include "authoring/ui/headerpane.h"

#include "authoring/dictionaryhistory.h"
#include "authoring/dictionarysource.h"
#include "authoring/transcriptkind.h"
#include "core/clock.h"
#include "core/pubtool.h"
#include "core/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kTimeHint = u"提示：点击谈话内容上方的漏斗图标开启自动计时。"_s;

QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The caption of a box that must be filled in.
void markRequired(QLabel *label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);
}

QDateEdit *makeDate(const QString &name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(u"yyyy-MM-dd"_s);
    d->setCalendarPopup(true);
    d->setMinimumDate(QDate(1800, 1, 1));
    return d;
}

QTimeEdit *makeTime(const QString &name, QWidget *parent)
{
    auto *t = new QTimeEdit(parent);
    t->setObjectName(name);
    t->setDisplayFormat(u"HH:mm"_s);
    return t;
}

} // namespace

HeaderPane::HeaderPane(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(u"pnlHeader"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->addWidget(buildTalkGroup());
    column->addWidget(buildSubjectGroup());
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
}

QWidget *HeaderPane::addField(QGridLayout *grid, int row, const QString &label, const QString &column,
                              const QString &name, Kind kind, int maxLength, const QString &hint,
                              const QString &section)
{
    QWidget *parent = grid->parentWidget();
    QWidget *w = nullptr;
    switch (kind) {
    case Kind::Text: {
        auto *e = new QLineEdit(parent);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        connect(e, &QLineEdit::textChanged, this, &HeaderPane::changed);
        w = e;
        break;
    }
    case Kind::List:
    case Kind::Combo: {
        auto *c = new QComboBox(parent);
        c->setEditable(kind == Kind::Combo);
        if (kind == Kind::Combo && maxLength > 0)
            c->lineEdit()->setMaxLength(maxLength);
        connect(c, &QComboBox::currentTextChanged, this, &HeaderPane::changed);
        w = c;
        break;
    }
    case Kind::Memo: {
        auto *m = new QPlainTextEdit(parent);
        m->setTabChangesFocus(true);
        m->setMaximumHeight(maxLength > 100 ? 90 : 46);
        connect(m, &QPlainTextEdit::textChanged, this, [this, m, maxLength] {
            if (maxLength > 0 && m->document()->characterCount() - 1 > maxLength) {
                QTextCursor c = m->textCursor();
                c.movePosition(QTextCursor::End);
                c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor,
                               m->document()->characterCount() - 1 - maxLength);
                c.removeSelectedText();
            }
            Q_EMIT changed();
        });
        w = m;
        break;
    }
    }
    w->setObjectName(name);
    if (!hint.isEmpty())
        w->setToolTip(hint);
    w->installEventFilter(this);
    if (!label.isEmpty()) {
        QLabel *l = makeLabel(label, parent);
        m_labels.insert(name, l);
        grid->addWidget(l, row, 0);
    }
    grid->addWidget(w, row, 1, 1, 2);
    m_byColumn.insert(column, static_cast<int>(m_fields.size()));
    m_byName.insert(name, static_cast<int>(m_fields.size()));
    m_fields.append({column, name, kind, w, section});
    return w;
}

QWidget *HeaderPane::buildTalkGroup()
{
    auto *box = new QGroupBox(u"笔录基本信息"_s, this);
    auto *grid = new QGridLayout(box);
    int r = 0;
    addField(grid, r++, u"笔录类别:"_s, u"thlb"_s, u"cmbbllb"_s, Kind::List, 0, {}, u"笔录类别"_s);
    addField(grid, r++, u"人员类型:"_s, u"rylx"_s, u"cmbRYLX"_s, Kind::List, 0, {}, u"人员类型"_s);
    addField(grid, r++, u"谈话类型:"_s, u"thlx"_s, u"cmbTHLX"_s, Kind::List, 0, {});
    m_labels.insert(u"lblTHLX"_s, m_labels.value(u"cmbTHLX"_s));

    // "第" n "次谈话"
    auto *countRow = new QWidget(box);
    auto *cl = new QHBoxLayout(countRow);
    cl->setContentsMargins(0, 0, 0, 0);
    auto *lblCount = makeLabel(u"谈话次数:"_s, box);
    m_labels.insert(u"lblTHCS"_s, lblCount);
    grid->addWidget(lblCount, r, 0);
    cl->addWidget(new QLabel(u"第"_s, countRow));
    m_count = new QLineEdit(countRow);
    m_count->setObjectName(u"edtTHCS"_s);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_count));
    m_count->installEventFilter(this);
    connect(m_count, &QLineEdit::textChanged, this, &HeaderPane::changed);
    cl->addWidget(m_count);
    auto *after = new QLabel(u"次谈话"_s, countRow);
    m_labels.insert(u"lblTHCS2"_s, after);
    cl->addWidget(after);
    grid->addWidget(countRow, r++, 1, 1, 2);
    m_byColumn.insert(u"thcs"_s, static_cast<int>(m_fields.size()));
    m_byName.insert(u"edtTHCS"_s, static_cast<int>(m_fields.size()));
    m_fields.append({u"thcs"_s, u"edtTHCS"_s, Kind::Text, m_count, {}});

    addField(grid, r++, u"笔录名称:"_s, u"ajmc"_s, u"edtAJMC"_s, Kind::Text, 0, u"格式：关于与张三核实情况的笔录"_s);
    if (QLabel *l = m_labels.value(u"edtAJMC"_s))
        markRequired(l);

    auto timeRow = [&](const QString &label, const QString &caption, const QString &captionName, QDateEdit **d,
                       const QString &dn, QTimeEdit **t, const QString &tn) {
        grid->addWidget(makeLabel(label, box), r, 0);
        auto *w = new QWidget(box);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        *d = makeDate(dn, w);
        *t = makeTime(tn, w);
        (*d)->setToolTip(kTimeHint);
        (*t)->setToolTip(kTimeHint);
        (*d)->installEventFilter(this);
        (*t)->installEventFilter(this);
        connect(*d, &QDateEdit::dateChanged, this, &HeaderPane::changed);
        connect(*t, &QTimeEdit::timeChanged, this, &HeaderPane::changed);
        h->addWidget(*d);
        h->addWidget(*t);
        grid->addWidget(w, r++, 1, 1, 2);
        auto *cap = new QLabel(caption, box);
        cap->setObjectName(captionName);
        cap->setCursor(Qt::PointingHandCursor);
        cap->installEventFilter(this);
        m_labels.insert(captionName, cap);
        grid->addWidget(cap, r++, 1, 1, 2);
    };
    timeRow(u"开始时间:"_s, u"（谈话开始时间）"_s, u"lblKSSJ"_s, &m_startDate, u"dtKSSJ"_s, &m_startTime,
            u"dtkssjfz"_s);
    timeRow(u"结束时间:"_s, u"（谈话结束时间）"_s, u"lblJSSJ"_s, &m_endDate, u"dtJSSJ"_s, &m_endTime, u"dtjssjfz"_s);

    addField(grid, r++, u"谈话地点:"_s, u"thdd"_s, u"edtTHDD"_s, Kind::Combo, 64, {}, u"谈话地点"_s);
    struct Person
    {
        QString label, col, name, certCol, certName, unitCol, unitName, postCol, postName, hint;
    };
    const Person people[] = {
        {u"谈 话 人:"_s, u"thr"_s, u"edtTHR"_s, u"thr_zjhm"_s, u"edtTHR_ZJHM"_s, u"thr_dwzw"_s, u"edtTHR_DW"_s,
         u"thr_zw"_s, u"edtTHR_ZW"_s, u"系统会自动记录历史谈话人信息"_s},
        {u"谈 话 人:"_s, u"thr1"_s, u"edtTHR1"_s, u"thr1_zjhm"_s, u"edtTHR1_ZJHM"_s, u"thr1_dw"_s, u"edtTHR1_DW"_s,
         u"thr1_zw"_s, u"edtTHR1_ZW"_s, u"系统会自动记录历史谈话人信息"_s},
        {u"记 录 人:"_s, u"jlr"_s, u"edtJLR"_s, u"jlr_zjhm"_s, u"edtJLR_ZJHM"_s, u"jlr_dwzw"_s, u"edtJLR_DW"_s,
         u"jlr_zw"_s, u"edtJLR_ZW"_s, u"系统会自动记录历史记录人信息"_s},
    };
    for (const Person &p : people) {
        auto *c = static_cast<QComboBox *>(
            addField(grid, r++, p.label, p.col, p.name, Kind::Combo, 64, p.hint, u"谈话人"_s));
        const QString col = p.col;
        connect(c, &QComboBox::currentTextChanged, this, [this, col] { interviewerChanged(col); });
        addField(grid, r++, u"证件号码:"_s, p.certCol, p.certName, Kind::Text, 64, u"请输入执法证件号码。"_s);
        addField(grid, r++, u"单    位:"_s, p.unitCol, p.unitName, Kind::Text, 100,
                 u"请输入谈话人/询问人/讯问人工作单位。"_s);
        addField(grid, r++, u"职    务:"_s, p.postCol, p.postName, Kind::Text, 100,
                 u"请输入谈话人/询问人/讯问人职务。"_s);
    }
    m_labels.insert(u"lblTHR"_s, m_labels.value(u"edtTHR"_s));
    m_labels.insert(u"lblTHR1"_s, m_labels.value(u"edtTHR1"_s));
    m_labels.insert(u"lblTHDD"_s, m_labels.value(u"edtTHDD"_s));

    auto *kind = static_cast<QComboBox *>(control(u"cmbbllb"_s));
    connect(kind, &QComboBox::activated, this, [this, kind] { Q_EMIT kindChosen(kind->currentText()); });
    auto *type = static_cast<QComboBox *>(control(u"cmbTHLX"_s));
    connect(type, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_filling)
            Q_EMIT talkTypeChosen(t);
    });
    return box;
}

QWidget *HeaderPane::buildSubjectGroup()
{
    auto *box = new QGroupBox(u"被谈话、询问、讯问、调查人信息"_s, this);
    auto *grid = new QGridLayout(box);
    int r = 0;
    addField(grid, r, u"姓    名:"_s, u"thdx_xm"_s, u"edtXM"_s, Kind::Text, 132, {});
    auto *pick = new QToolButton(box);
    pick->setObjectName(u"btnSelectPerson"_s);
    pick->setText(u">"_s);
    pick->setToolTip(u"选择人员"_s);
    connect(pick, &QToolButton::clicked, this, &HeaderPane::pickPersonRequested);
    grid->addWidget(control(u"edtXM"_s), r, 1);
    grid->addWidget(pick, r++, 2);
    addField(grid, r++, u"曾 用 名:"_s, u"thdx_cym"_s, u"edtCYM"_s, Kind::Text, 168, {});
    addField(grid, r++, u"性    别:"_s, u"thdx_xb"_s, u"cmbXB"_s, Kind::List, 0, {}, u"性别"_s);

    grid->addWidget(makeLabel(u"出生日期:"_s, box), r, 0);
    m_birth = makeDate(u"dtCSRQ"_s, box);
    m_birth->installEventFilter(this);
    grid->addWidget(m_birth, r++, 1, 1, 2);
    connect(m_birth, &QDateEdit::dateChanged, this, &HeaderPane::updateAge);
    connect(m_birth, &QDateEdit::dateChanged, this, &HeaderPane::changed);

    addField(grid, r++, u"身份证号:"_s, u"thdx_sfzm"_s, u"edtSFZH"_s, Kind::Text, 21,
             u"输入身份证号后自动关联人员相关信息"_s);
    connect(static_cast<QLineEdit *>(control(u"edtSFZH"_s)), &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!m_filling && !t.trimmed().isEmpty())
            Q_EMIT idCardEdited(t.trimmed());
    });
    for (const QString &n : {u"edtXM"_s, u"edtSFZH"_s})
        markRequired(m_labels.value(n));
    addField(grid, r++, u"年    龄:"_s, u"thdx_nl"_s, u"edtNL"_s, Kind::Text, 12, u"年龄"_s);
    addField(grid, r++, u"民    族:"_s, u"thdx_mz"_s, u"cmbMZ"_s, Kind::Combo, 168, {}, u"民族"_s);
    addField(grid, r++, u"政治面貌:"_s, u"thdx_zzmm"_s, u"cmbZZMM"_s, Kind::Combo, 168, {}, u"政治面貌"_s);
    addField(grid, r++, u"籍    贯:"_s, u"thdx_jg"_s, u"edtJG"_s, Kind::Text, 32, {});
    addField(grid, r++, u"学    历:"_s, u"thdx_xl"_s, u"cmbXL"_s, Kind::Combo, 32, {}, u"学历"_s);
    addField(grid, r++, QString(), u"thdx_gj"_s, u"cmbGJ"_s, Kind::Combo, 16, {}, u"国籍"_s)->hide();

    auto optional = [&](const QString &label, const QString &name, const QString &check, const QString &hint) {
        grid->addWidget(makeLabel(label, box), r, 0);
        auto *c = new QCheckBox(box);
        c->setObjectName(check);
        c->setToolTip(hint);
        auto *d = makeDate(name, box);
        d->setToolTip(hint);
        d->installEventFilter(this);
        c->installEventFilter(this);
        grid->addWidget(c, r, 2);
        grid->addWidget(d, r++, 1);
        m_optional.insert(name, {d, c});
        connect(d, &QDateEdit::dateChanged, this, &HeaderPane::updateAge);
        connect(d, &QDateEdit::dateChanged, this, &HeaderPane::changed);
        connect(c, &QCheckBox::toggled, this, &HeaderPane::changed);
    };
    optional(u"工作时间:"_s, u"dtGZSJ"_s, u"chkGZSJ"_s, u"如不知参加工作时间，请不要勾选"_s);
    optional(u"入党时间:"_s, u"dtRDSJ"_s, u"chkRDSJ"_s, u"如果不是党员或者不知入党时间，请不要勾选"_s);

    addField(grid, r++, u"工作单位:"_s, u"thdx_gzdw"_s, u"mGZDW"_s, Kind::Memo, 100, {});
    addField(grid, r++, u"职    务:"_s, u"thdx_zw"_s, u"mZW"_s, Kind::Memo, 100, {});
    addField(grid, r++, u"职    级:"_s, u"thdx_zj"_s, u"cmbZJ"_s, Kind::Combo, 32, {}, u"职级"_s);
    addField(grid, r++, u"家庭住址:"_s, u"thdx_jtzz"_s, u"mJTZZ"_s, Kind::Memo, 100, {});
    addField(grid, r++, u"联系方式:"_s, u"thdx_lxfs"_s, u"mLXFS"_s, Kind::Memo, 100, {});
    addField(grid, r++, u"是否党代表、人大代表、政协委员:"_s, u"thdx_rddb"_s, u"edtRDDB"_s, Kind::Combo, 32, {},
             u"人大代表"_s);
    addField(grid, r++, u"工作履历:"_s, u"thdx_gzll"_s, u"mGZLL"_s, Kind::Memo, 2000,
             u"请输入工作经历：2000.01-2006.09 XXXX镇办公室科员 "_s);
    addField(grid, r++, u"家庭主要成员情况:"_s, u"thdx_jtcy"_s, u"mJTCYQK"_s, Kind::Memo, 2000,
             u"请输入家庭主要成员及职业、联系方式：妻子 李某 XXX单位职员 133XXXXX"_s);
    return box;
}
