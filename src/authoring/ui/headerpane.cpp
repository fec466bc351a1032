#include "authoring/ui/headerpane.h"

#include "authoring/dictionaryhistory.h"
#include "authoring/dictionarysource.h"
#include "authoring/transcriptkind.h"
#include "core/clock.h"
#include "core/session.h"
#include "core/ui/datefield.h"
#include "core/utilities.h"
#include "subjects/ui/personfields.h"

#include <QCheckBox>
#include <QComboBox>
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

DateField *makeDate(const QString &name, QWidget *parent)
{
    auto *d = new DateField(parent);
    d->setObjectName(name);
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
    scroll->setObjectName(u"scrHeader"_s);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->addWidget(buildTalkGroup());
    column->addWidget(buildSubjectGroup());
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    renameBoxes();
}

void HeaderPane::nameBox(QWidget *box, QLabel *label, QLabel *owner, const QString &before, const QString &after)
{
    if (!box || !label)
        return;
    if (!label->buddy())
        label->setBuddy(box);
    m_named.append({box, label, owner, before, after});
}

void HeaderPane::renameBoxes()
{
    auto caption = [](const QLabel *l) {
        QString t;
        for (const QChar c : l->text())
            if (!c.isSpace() && c != u':' && c != u'：')
                t += c;
        return t;
    };
    for (const NamedBox &n : m_named)
        n.box->setAccessibleName(n.before + (n.owner ? caption(n.owner) : QString()) + caption(n.label) + n.after);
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
        nameBox(w, l);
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
    auto *countLabel = makeLabel(u"谈话次数:"_s, box);
    m_labels.insert(u"lblTHCS"_s, countLabel);
    grid->addWidget(countLabel, r, 0);
    cl->addWidget(new QLabel(u"第"_s, countRow));
    m_count = new QLineEdit(countRow);
    m_count->setObjectName(u"edtTHCS"_s);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_count));
    m_count->installEventFilter(this);
    nameBox(m_count, countLabel);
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

    auto timeRow = [&](const QString &label, const QString &caption, const QString &captionName, DateField **d,
                       const QString &dn, QTimeEdit **t, const QString &tn) {
        QLabel *rowLabel = makeLabel(label, box);
        grid->addWidget(rowLabel, r, 0);
        auto *w = new QWidget(box);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        *d = makeDate(dn, w);
        *t = makeTime(tn, w);
        (*d)->setToolTip(kTimeHint);
        (*t)->setToolTip(kTimeHint);
        (*d)->installEventFilter(this);
        (*t)->installEventFilter(this);
        connect(*d, &DateField::dateChanged, this, &HeaderPane::changed);
        connect(*t, &QTimeEdit::timeChanged, this, &HeaderPane::changed);
        h->addWidget(*d);
        h->addWidget(*t);
        nameBox(*d, rowLabel);
        nameBox(*t, rowLabel, nullptr, {}, u"（时:分）"_s);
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
        auto *c = qobject_cast<QComboBox *>(
            addField(grid, r++, p.label, p.col, p.name, Kind::Combo, 64, p.hint, u"谈话人"_s));
        Q_ASSERT(c);
        // The second interviewer has the first one's caption.
        const QString ordinal = p.col == u"thr1"_s ? u"第二"_s : QString();
        QLabel *owner = m_labels.value(p.name);
        m_named.last().before = ordinal;
        const QString col = p.col;
        connect(c, &QComboBox::currentTextChanged, this, [this, col] { interviewerChanged(col); });
        addField(grid, r++, u"证件号码:"_s, p.certCol, p.certName, Kind::Text, 64, u"请输入执法证件号码。"_s);
        addField(grid, r++, u"单    位:"_s, p.unitCol, p.unitName, Kind::Text, 100,
                 u"请输入谈话人/询问人/讯问人工作单位。"_s);
        addField(grid, r++, u"职    务:"_s, p.postCol, p.postName, Kind::Text, 100,
                 u"请输入谈话人/询问人/讯问人职务。"_s);
        for (qsizetype i = m_named.size() - 3; i < m_named.size(); ++i) {
            m_named[i].owner = owner;
            m_named[i].before = ordinal;
        }
    }
    m_labels.insert(u"lblTHR"_s, m_labels.value(u"edtTHR"_s));
    m_labels.insert(u"lblTHR1"_s, m_labels.value(u"edtTHR1"_s));
    m_labels.insert(u"lblTHDD"_s, m_labels.value(u"edtTHDD"_s));

    QComboBox *kind = kindBox();
    connect(kind, &QComboBox::activated, this, [this, kind] { Q_EMIT kindChosen(kind->currentText()); });
    connect(talkTypeBox(), &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_filling)
            Q_EMIT talkTypeChosen(t);
    });
    return box;
}

QWidget *HeaderPane::buildSubjectGroup()
{
    using Part = PersonFields::Part;
    // The thxx column of each particular of the person talked to.
    const std::pair<Part, const char16_t *> columns[] = {
        {Part::Name, u"thdx_xm"},
        {Part::FormerName, u"thdx_cym"},
        {Part::Sex, u"thdx_xb"},
        {Part::IdCard, u"thdx_sfzm"},
        {Part::Age, u"thdx_nl"},
        {Part::Nation, u"thdx_mz"},
        {Part::PoliticalStatus, u"thdx_zzmm"},
        {Part::NativePlace, u"thdx_jg"},
        {Part::Education, u"thdx_xl"},
        {Part::Nationality, u"thdx_gj"},
        {Part::WorkUnit, u"thdx_gzdw"},
        {Part::Post, u"thdx_zw"},
        {Part::Rank, u"thdx_zj"},
        {Part::Address, u"thdx_jtzz"},
        {Part::Phone, u"thdx_lxfs"},
        {Part::Deputy, u"thdx_rddb"},
        {Part::Career, u"thdx_gzll"},
        {Part::Family, u"thdx_jtcy"},
    };
    auto *box = new QGroupBox(u"被谈话、询问、讯问、调查人信息"_s, this);
    auto *column = new QVBoxLayout(box);
    m_person = new PersonFields(PersonFields::Style::TranscriptHeader, box);
    column->addWidget(m_person);
    connect(m_person, &PersonFields::pickRequested, this, &HeaderPane::pickPersonRequested);
    for (const auto &[part, col] : columns) {
        QWidget *w = m_person->control(part);
        const PersonFields::Kind k = m_person->kind(part);
        const Kind kind = k == PersonFields::Kind::List    ? Kind::List
                          : k == PersonFields::Kind::Combo ? Kind::Combo
                          : k == PersonFields::Kind::Memo  ? Kind::Memo
                                                           : Kind::Text;
        if (QLabel *l = m_person->label(part)) {
            m_labels.insert(w->objectName(), l);
            nameBox(w, l);
        }
        m_byColumn.insert(QString::fromUtf16(col), static_cast<int>(m_fields.size()));
        m_byName.insert(w->objectName(), static_cast<int>(m_fields.size()));
        m_fields.append({QString::fromUtf16(col), w->objectName(), kind, w, m_person->section(part)});
        if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::textChanged, this, &HeaderPane::changed);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            connect(c, &QComboBox::currentTextChanged, this, &HeaderPane::changed);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            connect(m, &QPlainTextEdit::textChanged, this, &HeaderPane::changed);
    }
    for (QWidget *w : m_person->inputs())
        w->installEventFilter(this);

    m_birth = m_person->date(Part::BirthDate);
    connect(m_birth, &DateField::dateChanged, this, &HeaderPane::updateAge);
    connect(m_birth, &DateField::dateChanged, this, &HeaderPane::changed);
    connect(idCardEdit(), &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!m_filling && !t.trimmed().isEmpty())
            Q_EMIT idCardEdited(t.trimmed());
    });
    nameBox(m_birth, m_person->label(Part::BirthDate));
    // The nationality is kept without a box of its own on the form.
    m_person->control(Part::Nationality)->setAccessibleName(u"国籍"_s);
    for (const Part part : {Part::WorkDate, Part::PartyDate}) {
        DateField *d = m_person->date(part);
        QCheckBox *c = m_person->check(part);
        nameBox(d, m_person->label(part));
        nameBox(c, m_person->label(part), nullptr, {}, u"已知"_s);
        m_optional.insert(d->objectName(), {d, c});
        connect(d, &DateField::dateChanged, this, &HeaderPane::updateAge);
        connect(d, &DateField::dateChanged, this, &HeaderPane::changed);
        connect(c, &QCheckBox::toggled, this, &HeaderPane::changed);
    }
    return box;
}
