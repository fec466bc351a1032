/*
 * Builds the scrolling form for a transcript's particulars: the talk itself, the officials and the
 * person talked to. As each box is created it is connected to the change signal, entered in
 * m_fields under its stored column, and entered in m_named with the caption that describes it. The
 * accessible names are worked out from m_named once both groups exist. While m_filling is set,
 * edits to the talk type and ID card do not emit their own signals, although the general change
 * signal still goes out.
 */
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

// Shows a 24-hour time such as 14:05; seconds are neither displayed nor open to editing.
QTimeEdit *makeTime(const QString &name, QWidget *parent)
{
    auto *t = new QTimeEdit(parent);
    t->setObjectName(name);
    t->setDisplayFormat(u"HH:mm"_s);
    return t;
}

} // namespace

// Builds the talk group before the subject group, so m_fields and m_named hold their entries in
// that order.
HeaderPane::HeaderPane(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(u"pnlHeader"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"scrHeader"_s);
    m_scroll = scroll;
    // The inner widget follows the width of the viewport, which is what allows the horizontal
    // scroll bar to be switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->addWidget(buildTalkGroup());
    column->addWidget(buildSubjectGroup());
    // Spare height collects below the groups instead of stretching them apart.
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    // Has to come last: addOfficials still changes the prefix and owner of entries after nameBox
    // has recorded them.
    renameBoxes();
}

// Records how a box's accessible name is put together; renameBoxes produces the name itself. A
// missing box or label is skipped. The entry holds plain pointers, so the widgets must live as
// long as the entry is used.
void HeaderPane::nameBox(QWidget *box, QLabel *label, QLabel *owner, const QString &before, const QString &after)
{
    if (!box || !label)
        return;
    // Only the first box named under a label becomes its buddy. In a date and time row that is the
    // date, and the time box does not take its place.
    if (!label->buddy())
        label->setBuddy(box);
    m_named.append({box, label, owner, before, after});
}

// Builds each name as prefix, owner caption, own caption and suffix. For the second interviewer's
// certificate box, "第二", "谈 话 人:" and "证件号码:" give "第二谈话人证件号码". The captions are read from the
// labels on each run, so running it again picks up captions that have changed.
void HeaderPane::renameBoxes()
{
    // Drops the spaces used to pad captions and both forms of colon. The prefix and suffix do not
    // pass through here, so the colon in "（时:分）" stays.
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

// Ties a box to the stored text column it shows, with the section given by the caller. An unknown
// column stops a debug build; in a release build the box stays on the form but is left out of
// m_fields.
void HeaderPane::addField(const QString &column, Box box, const QString &section)
{
    const TranscriptFields::Field *stored = TranscriptFields::byColumn(column);
    Q_ASSERT(stored && stored->kind == TranscriptFields::Kind::Text);
    if (!stored)
        return;
    m_fields.append({stored, box, section});
}

// Places one captioned box and registers it in both tables. An empty label gives a row without a
// caption, no entry in m_named and a null return value, so callers that need the caption must pass
// a label.
QLabel *HeaderPane::addRow(QGridLayout *grid, int row, const QString &label, const QString &column, Box box,
                           const QString &hint, const QString &section)
{
    // Each alternative of Box is a widget pointer, so the visit reduces them to the common base
    // for layout and event handling.
    QWidget *w = std::visit([](QWidget *b) { return b; }, box);
    if (!hint.isEmpty())
        w->setToolTip(hint);
    w->installEventFilter(this);
    QLabel *caption = nullptr;
    if (!label.isEmpty()) {
        caption = makeLabel(label, grid->parentWidget());
        grid->addWidget(caption, row, 0);
        nameBox(w, caption);
    }
    // The box spans columns 1 and 2; column 0 holds the captions.
    grid->addWidget(w, row, 1, 1, 2);
    addField(column, box, section);
    return caption;
}

// A maxLength of 0 leaves the line edit's own limit in place. The caption pointer is optional and
// is written only when the caller passes one.
QLineEdit *HeaderPane::addLine(QGridLayout *grid, int row, const QString &label, const QString &column,
                               const QString &name, int maxLength, const QString &hint, QLabel **caption)
{
    auto *e = new QLineEdit(grid->parentWidget());
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    connect(e, &QLineEdit::textChanged, this, &HeaderPane::changed);
    QLabel *l = addRow(grid, row, label, column, e, hint);
    if (caption)
        *caption = l;
    return e;
}

// The text is followed rather than the index, so typing in an editable list counts as a change
// just as picking an entry does.
QComboBox *HeaderPane::addList(QGridLayout *grid, int row, const QString &label, const QString &column,
                               const QString &name, bool editable, int maxLength, const QString &hint,
                               const QString &section, QLabel **caption)
{
    auto *c = new QComboBox(grid->parentWidget());
    c->setObjectName(name);
    c->setEditable(editable);
    // A list that is not editable has no line edit, so the length limit must stay behind this
    // check.
    if (editable && maxLength > 0)
        c->lineEdit()->setMaxLength(maxLength);
    connect(c, &QComboBox::currentTextChanged, this, &HeaderPane::changed);
    QLabel *l = addRow(grid, row, label, column, c, hint, section);
    if (caption)
        *caption = l;
    return c;
}

// "第" n "次谈话" in row r.
void HeaderPane::addCountRow(QWidget *box, QGridLayout *grid, int r)
{
    // The number sits between two labels inside a nested widget, so addRow does not fit. The event
    // filter, the naming, the change signal and the field entry are therefore set up here by hand.
    auto *countRow = new QWidget(box);
    auto *cl = new QHBoxLayout(countRow);
    cl->setContentsMargins(0, 0, 0, 0);
    m_captions.count = makeLabel(u"谈话次数:"_s, box);
    grid->addWidget(m_captions.count, r, 0);
    cl->addWidget(new QLabel(u"第"_s, countRow));
    m_count = new QLineEdit(countRow);
    m_count->setObjectName(u"edtTHCS"_s);
    m_count->setAlignment(Qt::AlignCenter);
    // Accepts typed digits only, and also an empty box.
    m_count->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_count));
    m_count->installEventFilter(this);
    nameBox(m_count, m_captions.count);
    connect(m_count, &QLineEdit::textChanged, this, &HeaderPane::changed);
    cl->addWidget(m_count);
    m_captions.countUnit = new QLabel(u"次谈话"_s, countRow);
    cl->addWidget(m_captions.countUnit);
    grid->addWidget(countRow, r, 1, 1, 2);
    addField(u"thcs"_s, m_count, {});
}

// A date and time row and the caption below it (two rows from r on, r is
// moved past them); the caption.
QLabel *HeaderPane::addTimeRow(QWidget *box, QGridLayout *grid, int &r, const QString &label, const QString &caption,
                               const QString &captionName, DateField **d, const QString &dn, QTimeEdit **t,
                               const QString &tn)
{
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
    // The date is named before the time so that it becomes the label's buddy. The time shares the
    // label and is told apart by its suffix, as in "开始时间（时:分）".
    nameBox(*d, rowLabel);
    nameBox(*t, rowLabel, nullptr, {}, u"（时:分）"_s);
    grid->addWidget(w, r++, 1, 1, 2);
    auto *cap = new QLabel(caption, box);
    cap->setObjectName(captionName);
    cap->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the pane has to watch the caption's events through its
    // filter.
    cap->installEventFilter(this);
    grid->addWidget(cap, r++, 1, 1, 2);
    return cap;
}

// The two interviewers and the recorder, four rows each from r on (r is moved
// past them); the captions of their names.
std::array<QLabel *, 3> HeaderPane::addOfficials(QGridLayout *grid, int &r)
{
    // Holds the label, stored columns, object names and hint for one official. The columns do not
    // follow one pattern (the unit is thr_dwzw for the first person but thr1_dw for the second),
    // so each is spelled out.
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
    std::array<QLabel *, 3> owners = {};
    // The index links three arrays: people, m_officials and owners. Their order must agree: first
    // interviewer, second interviewer, recorder.
    for (size_t i = 0; i < std::size(people); ++i) {
        const Person &p = people[i];
        Official &o = m_officials[i];
        o.name = addList(grid, r++, p.label, p.col, p.name, true, 64, p.hint, u"谈话人"_s, &owners[i]);
        // The second interviewer has the first one's caption.
        const QString ordinal = i == 1 ? u"第二"_s : QString();
        // addList has just appended the entry for the name box, so it is the last one. Another
        // nameBox call in between would put the prefix on the wrong box.
        m_named.last().before = ordinal;
        // Connected after the general change signal, so changed goes out before interviewerChanged
        // runs for the same edit.
        connect(o.name, &QComboBox::currentTextChanged, this, [this, i] { interviewerChanged(m_officials[i]); });
        o.certificate = addLine(grid, r++, u"证件号码:"_s, p.certCol, p.certName, 64, u"请输入执法证件号码。"_s);
        o.unit =
            addLine(grid, r++, u"单    位:"_s, p.unitCol, p.unitName, 100, u"请输入谈话人/询问人/讯问人工作单位。"_s);
        o.post = addLine(grid, r++, u"职    务:"_s, p.postCol, p.postName, 100, u"请输入谈话人/询问人/讯问人职务。"_s);
        // The last three entries are the certificate, unit and post boxes added just above. The
        // owner's caption sets them apart from the same boxes of the other officials. A further
        // named row per person would require a larger count here.
        for (qsizetype n = m_named.size() - 3; n < m_named.size(); ++n) {
            m_named[n].owner = owners[i];
            m_named[n].before = ordinal;
        }
    }
    return owners;
}

// Lays out the talk's rows with one running counter. Kind, person type, talk type, count and title
// take rows 0 to 4, the start time 5 and 6, the end time 7 and 8, the place 9, and the officials
// 10 to 21. The time and officials helpers move the counter themselves through a reference.
QWidget *HeaderPane::buildTalkGroup()
{
    auto *box = new QGroupBox(u"笔录基本信息"_s, this);
    auto *grid = new QGridLayout(box);
    int r = 0;
    m_kind = addList(grid, r++, u"笔录类别:"_s, u"thlb"_s, u"cmbbllb"_s, false, 0, {}, u"笔录类别"_s);
    m_personType = addList(grid, r++, u"人员类型:"_s, u"rylx"_s, u"cmbRYLX"_s, false, 0, {}, u"人员类型"_s);
    m_talkType = addList(grid, r++, u"谈话类型:"_s, u"thlx"_s, u"cmbTHLX"_s, false, 0, {}, {}, &m_captions.talkType);

    addCountRow(box, grid, r++);

    QLabel *titleCaption = nullptr;
    m_title = addLine(grid, r++, u"笔录名称:"_s, u"ajmc"_s, u"edtAJMC"_s, 0, u"格式：关于与张三核实情况的笔录"_s,
                      &titleCaption);
    markRequired(titleCaption);

    m_captions.startTime = addTimeRow(box, grid, r, u"开始时间:"_s, u"（谈话开始时间）"_s, u"lblKSSJ"_s, &m_startDate,
                                      u"dtKSSJ"_s, &m_startTime, u"dtkssjfz"_s);
    m_captions.endTime = addTimeRow(box, grid, r, u"结束时间:"_s, u"（谈话结束时间）"_s, u"lblJSSJ"_s, &m_endDate,
                                    u"dtJSSJ"_s, &m_endTime, u"dtjssjfz"_s);

    m_place =
        addList(grid, r++, u"谈话地点:"_s, u"thdd"_s, u"edtTHDD"_s, true, 64, {}, u"谈话地点"_s, &m_captions.place);
    const std::array<QLabel *, 3> owners = addOfficials(grid, r);
    m_captions.interviewer = owners[0];
    m_captions.secondInterviewer = owners[1];

    // activated comes only from the user, so setting the kind in code emits nothing. It also fires
    // when the entry already shown is picked again.
    connect(m_kind, &QComboBox::activated, this, [this] { Q_EMIT kindChosen(m_kind->currentText()); });
    // This signal also fires when the list is set in code, so m_filling keeps loading a transcript
    // from looking like a choice by the user.
    connect(m_talkType, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_filling)
            Q_EMIT talkTypeChosen(t);
    });
    return box;
}

// Connects a box of the person's fields to the change signal and enters it
// in the field table under column; nothing for a box of another type.
std::optional<HeaderPane::Box> HeaderPane::addSubjectBox(QWidget *w, QLabel *label, const QString &column,
                                                         const QString &section)
{
    // The person's boxes are lines, pick lists or memos; a box of another
    // type would show nothing and is left out of the table.
    std::optional<Box> typed;
    // The three casts cover the alternatives of Box. A null widget fails all of them and ends,
    // like an unsupported type, in an empty result.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        connect(e, &QLineEdit::textChanged, this, &HeaderPane::changed);
        typed = e;
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        connect(c, &QComboBox::currentTextChanged, this, &HeaderPane::changed);
        typed = c;
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
        connect(m, &QPlainTextEdit::textChanged, this, &HeaderPane::changed);
        typed = m;
    }
    if (!typed)
        return typed;
    // A box without a label is still entered in the field table; it only gets no generated name.
    if (label)
        nameBox(w, label);
    addField(column, *typed, section);
    return typed;
}

// The birth date and the optional work and party dates: the age follows them.
void HeaderPane::connectSubjectDates()
{
    using Part = PersonFields::Part;
    // Needs m_person and m_idCard, so buildSubjectGroup calls this method after its loop over the
    // columns.
    m_birth = m_person->date(Part::BirthDate);
    // Slots run in the order they were connected, so the age is brought up to date before this
    // date's own change is announced.
    connect(m_birth, &DateField::dateChanged, this, &HeaderPane::updateAge);
    connect(m_birth, &DateField::dateChanged, this, &HeaderPane::changed);
    connect(m_idCard, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Reports only a number entered outside loading, without surrounding spaces. Clearing the
        // box emits nothing.
        if (!m_filling && !t.trimmed().isEmpty())
            Q_EMIT idCardEdited(t.trimmed());
    });
    nameBox(m_birth, m_person->label(Part::BirthDate));
    // The nationality is kept without a box of its own on the form.
    m_person->control(Part::Nationality)->setAccessibleName(u"国籍"_s);
    // Pairs each optional date with the members that receive its widgets, so one loop can set up
    // both.
    const std::tuple<Part, DateField **, QCheckBox **> optional[] = {
        {Part::WorkDate, &m_workDate, &m_workKnown},
        {Part::PartyDate, &m_partyDate, &m_partyKnown},
    };
    for (const auto &[part, date, known] : optional) {
        DateField *d = m_person->date(part);
        QCheckBox *c = m_person->check(part);
        nameBox(d, m_person->label(part));
        // Shares the date's label; the suffix "已知" distinguishes the check box, and the date,
        // named first, keeps its claim to be the buddy.
        nameBox(c, m_person->label(part), nullptr, {}, u"已知"_s);
        *date = d;
        *known = c;
        connect(d, &DateField::dateChanged, this, &HeaderPane::updateAge);
        connect(d, &DateField::dateChanged, this, &HeaderPane::changed);
        connect(c, &QCheckBox::toggled, this, &HeaderPane::changed);
    }
}

// Takes the person's boxes from PersonFields instead of creating them, and enters each in the
// field table under its column. Five of them are also kept in members for direct use. A particular
// missing from the table of columns would be shown without being tied to a stored column.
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
        const std::optional<Box> typed = addSubjectBox(m_person->control(part), m_person->label(part),
                                                       QString::fromUtf16(col), m_person->section(part));
        Q_ASSERT(typed);
        if (!typed)
            continue;
        // get_if gives null when the box is of another type, so a member is set only when both the
        // part and the widget type match.
        auto *line = std::get_if<QLineEdit *>(&*typed);
        auto *memo = std::get_if<QPlainTextEdit *>(&*typed);
        if (part == Part::Name && line)
            m_subjectName = *line;
        else if (part == Part::IdCard && line)
            m_idCard = *line;
        else if (part == Part::Age && line)
            m_age = *line;
        else if (part == Part::Career && memo)
            m_career = *memo;
        else if (part == Part::Family && memo)
            m_family = *memo;
    }
    // Catches, in debug builds, a particular that is missing from the table or has an unexpected
    // box type, before connectSubjectDates uses m_idCard.
    Q_ASSERT(m_subjectName && m_idCard && m_age && m_career && m_family);
    // These boxes did not pass through addRow, so the event filter is installed on them here.
    for (QWidget *w : m_person->inputs())
        w->installEventFilter(this);

    connectSubjectDates();
    return box;
}
