#include "subjects/ui/personfields.h"

#include "core/ui/datefield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using Part = PersonFields::Part;
using Kind = PersonFields::Kind;

// One control of a form: where it stands (register: row and column pair;
// header: one row each, in order) and how it is edited.
struct Spec
{
    Part part;
    QString name;
    QString label; // empty: no caption
    Kind kind;
    int maxLength = 0;
    QString hint;
    QString section;
    int row = 0;
    int col = 0;
    int span = 1;
};

Spec spec(Part part, const QString &name, const QString &label, Kind kind, int maxLength = 0, const QString &hint = {},
          const QString &section = {}, int row = 0, int col = 0, int span = 1)
{
    return Spec{part, name, label, kind, maxLength, hint, section, row, col, span};
}

const QString kIdCardHint = u"输入身份证号后自动关联人员相关信息"_s;
const QString kWorkDateHint = u"如不知参加工作时间，请不要勾选"_s;
const QString kPartyDateHint = u"如果不是党员或者不知入党时间，请不要勾选"_s;
const QString kCareerHint = u"请输入工作经历：2000.01-2006.09 XXXX镇办公室科员 "_s;
const QString kFamilyHint = u"请输入家庭主要成员及职业、联系方式：妻子 李某 XXX单位职员 133XXXXX"_s;
const QString kDeputyLabel = u"是否党代表、人大代表、政协委员:"_s;
// The examples the editor's header shows in its empty history memos; never content.
const QString kCareerExample = u"例：2000.01-2006.09 XXXX镇办公室科员"_s;
const QString kFamilyExample = u"例：妻子 李某 XXX单位职员 133XXXXX"_s;

QList<Spec> headerSpecs()
{
    return {
        spec(Part::Name, u"edtXM"_s, u"姓    名:"_s, Kind::Text, 132),
        spec(Part::FormerName, u"edtCYM"_s, u"曾 用 名:"_s, Kind::Text, 168),
        spec(Part::Sex, u"cmbXB"_s, u"性    别:"_s, Kind::List, 0, QString(), u"性别"_s),
        spec(Part::BirthDate, u"dtCSRQ"_s, u"出生日期:"_s, Kind::Date),
        spec(Part::IdCard, u"edtSFZH"_s, u"身份证号:"_s, Kind::Text, 21, kIdCardHint),
        spec(Part::Age, u"edtNL"_s, u"年    龄:"_s, Kind::Text, 12, u"年龄"_s),
        spec(Part::Nation, u"cmbMZ"_s, u"民    族:"_s, Kind::Combo, 168, QString(), u"民族"_s),
        spec(Part::PoliticalStatus, u"cmbZZMM"_s, u"政治面貌:"_s, Kind::Combo, 168, QString(), u"政治面貌"_s),
        spec(Part::NativePlace, u"edtJG"_s, u"籍    贯:"_s, Kind::Text, 32),
        spec(Part::Education, u"cmbXL"_s, u"学    历:"_s, Kind::Combo, 32, QString(), u"学历"_s),
        spec(Part::Nationality, u"cmbGJ"_s, QString(), Kind::Combo, 16, QString(), u"国籍"_s),
        spec(Part::WorkDate, u"GZSJ"_s, u"工作时间:"_s, Kind::OptionalDate, 0, kWorkDateHint),
        spec(Part::PartyDate, u"RDSJ"_s, u"入党时间:"_s, Kind::OptionalDate, 0, kPartyDateHint),
        spec(Part::WorkUnit, u"mGZDW"_s, u"工作单位:"_s, Kind::Memo, 100),
        spec(Part::Post, u"mZW"_s, u"职    务:"_s, Kind::Memo, 100),
        spec(Part::Rank, u"cmbZJ"_s, u"职    级:"_s, Kind::Combo, 32, QString(), u"职级"_s),
        spec(Part::Address, u"mJTZZ"_s, u"家庭住址:"_s, Kind::Memo, 100),
        spec(Part::Phone, u"mLXFS"_s, u"联系方式:"_s, Kind::Memo, 100),
        spec(Part::Deputy, u"edtRDDB"_s, kDeputyLabel, Kind::Combo, 32, QString(), u"人大代表"_s),
        spec(Part::Career, u"mGZLL"_s, u"工作履历:"_s, Kind::Memo, 2000, kCareerHint),
        spec(Part::Family, u"mJTCYQK"_s, u"家庭主要成员情况:"_s, Kind::Memo, 2000, kFamilyHint),
    };
}

QList<Spec> registerSpecs()
{
    return {
        spec(Part::Name, u"edtXM"_s, u"姓    名:"_s, Kind::Text, 0, QString(), QString(), 0, 0),
        spec(Part::FormerName, u"edtCYM"_s, u"曾 用 名:"_s, Kind::Text, 0, QString(), QString(), 0, 1),
        spec(Part::Sex, u"cmbXB"_s, u"性    别:"_s, Kind::List, 0, QString(), u"性别"_s, 1, 0),
        spec(Part::BirthDate, u"dtCSRQ"_s, u"出生日期:"_s, Kind::Date, 0, QString(), QString(), 1, 1),
        spec(Part::Education, u"cmbXL"_s, u"学    历:"_s, Kind::List, 0, QString(), u"学历"_s, 2, 0),
        spec(Part::Age, u"edtNL"_s, u"年    龄:"_s, Kind::Text, 0, QString(), QString(), 2, 1),
        spec(Part::Nation, u"cmbMZ"_s, u"民    族:"_s, Kind::List, 0, QString(), u"民族"_s, 3, 0),
        spec(Part::PoliticalStatus, u"cmbZZMM"_s, u"政治面貌:"_s, Kind::List, 0, QString(), u"政治面貌"_s, 3, 1),
        spec(Part::NativePlace, u"edtJG"_s, u"籍    贯:"_s, Kind::Text, 0, QString(), QString(), 4, 0),
        spec(Part::Nationality, u"cmbGJ"_s, QString(), Kind::List, 0, QString(), u"国籍"_s, 4, 1),
        spec(Part::IdCard, u"edtSFZH"_s, u"身份证号:"_s, Kind::Text, 0, kIdCardHint, QString(), 5, 0, 3),
        spec(Part::Post, u"memZW"_s, u"职    务:"_s, Kind::Memo, 0, QString(), QString(), 6, 0),
        spec(Part::Rank, u"cmbZJ"_s, u"职    级:"_s, Kind::List, 0, QString(), u"职级"_s, 6, 1),
        spec(Part::WorkUnit, u"memGZDW"_s, u"工作单位:"_s, Kind::Memo, 0, QString(), QString(), 7, 0, 3),
        spec(Part::Address, u"memJTZZ"_s, u"家庭住址:"_s, Kind::Memo, 0, QString(), QString(), 8, 0),
        spec(Part::Phone, u"memLXFS"_s, u"联系方式:"_s, Kind::Memo, 0, QString(), QString(), 8, 1),
        spec(Part::Deputy, u"cmbRDDB"_s, kDeputyLabel, Kind::List, 0, QString(), u"人大代表"_s, 9, 0, 3),
        spec(Part::PartyDate, u"RDSJ"_s, u"入党时间:"_s, Kind::OptionalDate, 0, kPartyDateHint, QString(), 10, 0),
        spec(Part::WorkDate, u"GZSJ"_s, u"工作时间:"_s, Kind::OptionalDate, 0, kWorkDateHint, QString(), 10, 1),
        spec(Part::Career, u"memGZLL"_s, u"工作履历:"_s, Kind::Memo, 2000, kCareerHint, QString(), 11, 0, 3),
        spec(Part::Family, u"memJTCY"_s, u"家庭主要成员情况:"_s, Kind::Memo, 2000, kFamilyHint, QString(), 12, 0, 3),
        spec(Part::PersonNo, u"edtRYBH"_s, u"人员编号:"_s, Kind::Text, 0, QString(), QString(), 13, 0),
    };
}

// A multi-line box that never holds more than maxLength characters (0: no limit).
QPlainTextEdit *makeMemo(QWidget *parent, int maxLength)
{
    auto *m = new QPlainTextEdit(parent);
    m->setTabChangesFocus(true);
    if (maxLength > 0) {
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [m, maxLength] {
            const int excess = m->document()->characterCount() - 1 - maxLength;
            if (excess <= 0)
                return;
            QTextCursor c = m->textCursor();
            c.movePosition(QTextCursor::End);
            c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, excess);
            c.removeSelectedText();
        });
    }
    return m;
}

DateField *makeDate(QWidget *parent, const QString &name)
{
    auto *d = new DateField(parent);
    d->setObjectName(name);
    return d;
}

// The input box of a spec, and what goes into the grid for it: the box, or
// for an optional date of the register the box with its check box beside it
// (the header places both here, in row r, and leaves nothing to place).
struct Made
{
    QWidget *control = nullptr;
    QWidget *placed = nullptr;
    QCheckBox *check = nullptr;
};

Made makeControl(QWidget *owner, const Spec &s, bool header, QGridLayout *grid, int r)
{
    Made made;
    switch (s.kind) {
    case Kind::Text: {
        auto *line = new QLineEdit(owner);
        if (s.maxLength > 0)
            line->setMaxLength(s.maxLength);
        made.control = made.placed = line;
        break;
    }
    case Kind::List:
    case Kind::Combo: {
        auto *c = new QComboBox(owner);
        c->setEditable(s.kind == Kind::Combo);
        if (s.kind == Kind::Combo && s.maxLength > 0)
            c->lineEdit()->setMaxLength(s.maxLength);
        made.control = made.placed = c;
        break;
    }
    case Kind::Memo: {
        QPlainTextEdit *m = makeMemo(owner, header ? s.maxLength : 0);
        m->setMaximumHeight(header ? (s.maxLength > 100 ? 90 : 46) : (s.maxLength > 0 ? 80 : 40));
        if (header && s.part == Part::Career)
            m->setPlaceholderText(kCareerExample);
        else if (header && s.part == Part::Family)
            m->setPlaceholderText(kFamilyExample);
        else if (!header && !s.hint.isEmpty())
            m->setPlaceholderText(s.hint);
        made.control = made.placed = m;
        break;
    }
    case Kind::Date:
        made.control = made.placed = makeDate(owner, s.name);
        break;
    case Kind::OptionalDate: {
        QWidget *holder = header ? owner : new QWidget(owner);
        made.check = new QCheckBox(holder);
        made.check->setObjectName(u"chk"_s + s.name);
        made.check->setToolTip(s.hint);
        auto *date = makeDate(holder, u"dt"_s + s.name);
        made.control = date;
        if (header) {
            date->setToolTip(s.hint);
            grid->addWidget(made.check, r, 2);
            grid->addWidget(date, r, 1);
        } else {
            auto *h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(made.check);
            h->addWidget(date, 1);
            holder->setToolTip(s.hint);
            made.placed = holder;
        }
        break;
    }
    }
    return made;
}

} // namespace

PersonFields::PersonFields(Style style, QWidget *parent) : QWidget(parent), m_style(style)
{
    setObjectName(u"pnlPerson"_s);
    const bool header = style == Style::TranscriptHeader;
    auto *grid = new QGridLayout(this);
    if (header)
        grid->setContentsMargins(0, 0, 0, 0);
    const QList<Spec> specs = header ? headerSpecs() : registerSpecs();
    int row = 0;
    for (const Spec &s : specs) {
        Entry e;
        e.part = s.part;
        e.kind = s.kind;
        e.section = s.section;
        const int r = header ? row++ : s.row;
        const int labelCol = header ? 0 : s.col * 2;
        const int controlCol = labelCol + 1;
        const int span = header ? 2 : s.span;
        const Made made = makeControl(this, s, header, grid, r);
        e.control = made.control;
        e.check = made.check;
        QWidget *placed = made.placed;
        if (s.kind != Kind::OptionalDate)
            e.control->setObjectName(s.name);
        if (!s.hint.isEmpty() && s.kind != Kind::OptionalDate)
            e.control->setToolTip(s.hint);
        if (s.label.isEmpty())
            e.control->setAccessibleName(s.section); // the nationality box has no caption of its own
        if (!s.label.isEmpty()) {
            e.label = new QLabel(s.label, this);
            if (header)
                e.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else
                e.label->setBuddy(e.control);
            grid->addWidget(e.label, r, labelCol);
        }
        if (s.part == Part::Name && header) {
            grid->addWidget(placed, r, 1);
            auto *pick = new QToolButton(this);
            pick->setObjectName(u"btnSelectPerson"_s);
            pick->setText(u">"_s);
            pick->setToolTip(u"选择人员"_s);
            connect(pick, &QToolButton::clicked, this, &PersonFields::pickRequested);
            grid->addWidget(pick, r, 2);
        } else if (s.label.isEmpty()) {
            // The nationality: kept with the person, shown by the register only.
            if (header)
                placed->hide();
            grid->addWidget(placed, r, header ? 1 : 3, 1, header ? 2 : 1);
        } else if (placed) {
            grid->addWidget(placed, r, controlCol, 1, span);
        }
        if (s.part == Part::Name || s.part == Part::IdCard) {
            QPalette p = e.label->palette();
            p.setColor(QPalette::WindowText, Qt::red);
            e.label->setPalette(p);
        }
        m_entries.append(e);
    }
    if (!header) {
        auto *no = static_cast<QLineEdit *>(control(Part::PersonNo));
        no->setReadOnly(true);
        no->setFocusPolicy(Qt::NoFocus);
        grid->setRowStretch(14, 1);
    }
}

const PersonFields::Entry *PersonFields::entry(Part part) const
{
    for (const Entry &e : m_entries)
        if (e.part == part)
            return &e;
    return nullptr;
}

QList<PersonFields::Part> PersonFields::parts() const
{
    QList<Part> out;
    for (const Entry &e : m_entries)
        out.append(e.part);
    return out;
}

PersonFields::Kind PersonFields::kind(Part part) const
{
    const Entry *e = entry(part);
    return e ? e->kind : Kind::Text;
}

QWidget *PersonFields::control(Part part) const
{
    const Entry *e = entry(part);
    return e ? e->control : nullptr;
}

QLabel *PersonFields::label(Part part) const
{
    const Entry *e = entry(part);
    return e ? e->label : nullptr;
}

QCheckBox *PersonFields::check(Part part) const
{
    const Entry *e = entry(part);
    return e ? e->check : nullptr;
}

DateField *PersonFields::date(Part part) const
{
    return qobject_cast<DateField *>(control(part));
}

QDate PersonFields::dateValue(Part part) const
{
    const DateField *d = date(part);
    if (!d || (kind(part) == Kind::OptionalDate && !check(part)->isChecked()))
        return {};
    return d->date();
}

void PersonFields::setDateValue(Part part, const QDate &value)
{
    DateField *d = date(part);
    if (!d)
        return;
    d->setDate(value);
    if (kind(part) == Kind::OptionalDate)
        check(part)->setChecked(value.isValid());
}

void PersonFields::clearChoices()
{
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.kind == Kind::List || e.kind == Kind::Combo) {
            auto *c = static_cast<QComboBox *>(e.control);
            c->setCurrentIndex(-1);
            if (c->isEditable())
                c->setEditText(QString());
        } else if (e.kind == Kind::Date || e.kind == Kind::OptionalDate) {
            setDateValue(e.part, QDate());
        }
    }
}

QString PersonFields::section(Part part) const
{
    const Entry *e = entry(part);
    return e ? e->section : QString();
}

QList<QWidget *> PersonFields::inputs() const
{
    QList<QWidget *> out;
    for (const Entry &e : m_entries) {
        if (e.part == Part::PersonNo)
            continue;
        if (e.check)
            out.append(e.check);
        out.append(e.control);
    }
    return out;
}
