// The values of the header pane: pick lists, defaults, reading and showing a
// record, the kind's labels and the header's keyboard.
#include "authoring/ui/headerpane.h"

#include "authoring/dictionaryhistory.h"
#include "authoring/dictionarysource.h"
#include "authoring/transcriptkind.h"
#include "core/clock.h"
#include "core/session.h"
#include "core/transcriptfields.h"
#include "core/ui/datefield.h"
#include "core/utilities.h"
#include "library/keyliststore.h"
#include "subjects/ui/personfields.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace {

// Memo texts are kept with CR LF like the body.
QString fromMemo(const QString &t)
{
    QString s = t;
    // Existing CR LF pairs are folded to LF first; without this "a\r\nb" would leave the next step
    // as "a\r\r\nb".
    s.replace(u"\r\n"_s, u"\n"_s);
    s.replace(u"\n"_s, u"\r\n"_s);
    return s;
}

// The way into the box: "a\r\nb" is shown as "a\nb", and fromMemo() gives "a\r\nb" back when the
// box is read.
QString toMemo(const QString &t)
{
    QString s = t;
    s.replace(u"\r\n"_s, u"\n"_s);
    return s;
}

// Selects the item equal to the trimmed text; a value that is no item is still
// shown: as typed text in an editable box, as an added item in a list.
void showInCombo(QComboBox *c, const QString &value)
{
    // Only the comparison uses the trimmed text; a value that matches no item is shown with its
    // blanks as given.
    const QString v = value.trimmed();
    int at = -1;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).trimmed() == v) {
            // Of items that are equal once trimmed, the first wins.
            at = i;
            break;
        }
    if (at >= 0) {
        c->setCurrentIndex(at);
        // The item's own text is shown, not the value's, so a value with stray blanks takes the
        // spelling of the list.
        if (c->isEditable())
            c->setEditText(c->itemText(at));
        return;
    }
    if (c->isEditable()) {
        // Clearing the index also clears the edit text, so the typed value has to be set after it.
        c->setCurrentIndex(-1);
        c->setEditText(value);
    } else if (v.isEmpty()) {
        // An empty value means no choice; it must not add a blank item to the list.
        c->setCurrentIndex(-1);
    } else {
        // The added item stays in the list until fillLists() clears it, so showing the same value
        // again finds it in the loop above instead of adding it twice.
        c->addItem(value);
        c->setCurrentIndex(c->count() - 1);
    }
}

// Unlike showInCombo() this never adds an item: a default the dictionary does not offer leaves the
// box without a choice. An empty default selects a blank item if there is one, else nothing.
void applyDefault(QComboBox *c, const QString &def)
{
    if (!c)
        return;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).trimmed() == def) {
            c->setCurrentIndex(i);
            return;
        }
    c->setCurrentIndex(-1);
}

} // namespace

QString HeaderPane::kind() const
{
    return m_kind->currentText();
}

QString HeaderPane::talkType() const
{
    return m_talkType->currentText();
}

void HeaderPane::setTitle(const QString &title)
{
    m_title->setText(title);
}

void HeaderPane::setCount(const QString &count)
{
    m_count->setText(count);
}

QString HeaderPane::value(const Box &box)
{
    // The branch is picked at compile time from the pointer type held in the box. The last branch
    // takes whatever is neither a line nor a pick list, so a new kind of box in the variant needs
    // its own branch here and in setValue().
    return std::visit(
        [](auto *b) -> QString {
            using T = std::remove_pointer_t<decltype(b)>;
            if constexpr (std::is_same_v<T, QLineEdit>)
                return b->text();
            else if constexpr (std::is_same_v<T, QComboBox>)
                return b->currentText();
            else
                return fromMemo(b->toPlainText());
        },
        box);
}

// The counterpart of value(). Setting a pick list may add an item to it, see showInCombo().
void HeaderPane::setValue(const Box &box, const QString &v)
{
    std::visit(
        [&v](auto *b) {
            using T = std::remove_pointer_t<decltype(b)>;
            if constexpr (std::is_same_v<T, QLineEdit>)
                b->setText(v);
            else if constexpr (std::is_same_v<T, QComboBox>)
                showInCombo(b, v);
            else
                b->setPlainText(toMemo(v));
        },
        box);
}

// Finds the first entry whose column matches without regard to case. The pointer leads into
// m_fields and holds only while that list is not changed.
const HeaderPane::Field *HeaderPane::field(QStringView column) const
{
    for (const Field &f : m_fields)
        if (f.stored->column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// A column without a box is passed over silently, so showPerson() can hand over every text of a
// register record without checking which ones the pane shows.
void HeaderPane::setColumnText(QStringView column, const QString &v)
{
    if (const Field *f = field(column))
        setValue(f->box, v);
}

// Refills every pick list and leaves lines and memos alone. Clearing drops the current choice and
// any item showInCombo() added, and the refill may make the first item current, so the caller has
// to set the choices afterwards.
void HeaderPane::fillLists()
{
    const IniDocument dictionary = IniDocument::load(m_session.paths.dictionaryFile());
    for (const Field &f : m_fields) {
        auto *const *list = std::get_if<QComboBox *>(&f.box);
        if (!list)
            continue;
        QComboBox *c = *list;
        QStringList items;
        // The talk types come from the question template file, whatever section the field names;
        // the other lists come from the dictionary loaded once above.
        if (c == m_talkType)
            items = DictionarySource::values(m_session.paths.filePath(u"提问模板/zdxx.ini"_s), u"谈话类型"_s);
        else if (!f.section.isEmpty())
            items = dictionaryValues(dictionary, f.section);
        // The kind decides the header's labels, so its list is not left empty when the dictionary
        // has no entries for it.
        if (c == m_kind && items.isEmpty())
            items = {u"谈话笔录"_s, u"讯问笔录"_s, u"询问笔录"_s};
        c->clear();
        c->addItems(items);
    }
}

void HeaderPane::fillForNewTranscript()
{
    // While this is set, interviewerChanged() and updateAge() return at once. It is a plain flag,
    // not a counter: a function that sets it must not call another that does, or the inner one
    // would end the filling early.
    m_filling = true;
    fillLists();
    // The lists must be filled before this, since a default is looked up among the items. The
    // empty defaults take back a name that refilling the list may have selected.
    const std::pair<QComboBox *, const char16_t *> defaults[] = {
        {m_kind, u"谈话笔录"},      {m_personType, u"当事人"},  {m_talkType, u"一般谈话"},
        {m_officials[0].name, u""}, {m_officials[1].name, u""}, {m_officials[2].name, u""},
    };
    for (const auto &[box, def] : defaults)
        applyDefault(box, QString::fromUtf16(def));
    // The particulars of the person start without a choice and without a birth
    // date; the history memos show their examples as placeholders only.
    m_person->clearChoices();
    m_place->setEditText(m_session.unit.askAddress);
    m_count->setText(u"1"_s);
    const QDateTime now = Clock::now();
    setTimes(now, now);
    m_career->clear();
    m_family->clear();
    m_filling = false;
}

void HeaderPane::setOptionalDate(DateField *date, QCheckBox *known, const std::optional<QDate> &d)
{
    date->setDate(d ? *d : QDate());
    known->setChecked(d.has_value());
}

std::optional<QDate> HeaderPane::optionalDate(const DateField *date, const QCheckBox *known)
{
    // A checked box with an empty date still reads as no date.
    if (known->isChecked() && date->date().isValid())
        return date->date();
    return std::nullopt;
}

void HeaderPane::setTimes(const QDateTime &start, const QDateTime &end)
{
    // An invalid time empties the date box, and that is what startTime() and endTime() go by to
    // report no time.
    m_startDate->setDate(start.isValid() ? start.date() : QDate());
    m_startTime->setTime(start.time());
    m_endDate->setDate(end.isValid() ? end.date() : QDate());
    m_endTime->setTime(end.time());
}

void HeaderPane::setStartNow()
{
    // The clock is read once for both boxes: two readings around midnight could join the old date
    // to 00:00 of the new day.
    const QDateTime now = Clock::now();
    m_startDate->setDate(now.date());
    m_startTime->setTime(now.time());
}

void HeaderPane::setEndNow()
{
    const QDateTime now = Clock::now();
    m_endDate->setDate(now.date());
    m_endTime->setTime(now.time());
}

// An empty date box: no time (NULL), whatever the time box shows.
QDateTime HeaderPane::startTime() const
{
    return m_startDate->date().isValid() ? QDateTime(m_startDate->date(), m_startTime->time()) : QDateTime();
}

QDateTime HeaderPane::endTime() const
{
    return m_endDate->date().isValid() ? QDateTime(m_endDate->date(), m_endTime->time()) : QDateTime();
}

void HeaderPane::setCountEditable(bool on)
{
    m_count->setEnabled(on);
}

bool HeaderPane::countEditable() const
{
    // The enabled state of the box is the only record of this setting, so it also reads false
    // while a parent widget is disabled.
    return m_count->isEnabled();
}

void HeaderPane::showTranscript(const Transcript &t, bool withTimes)
{
    m_filling = true;
    // The count is the editor's to give: the loaded one or the next.
    for (const Field &f : m_fields)
        if (f.box != Box(m_count))
            setValue(f.box, f.stored->value<QString>(t));
    if (withTimes)
        setTimes(t.start, t.end);
    else
        setTimes(Clock::now(), Clock::now());
    // Still within the filling, so a change of the birth date cannot make updateAge() replace the
    // age the record was saved with.
    m_person->setDateValue(PersonFields::Part::BirthDate, t.subject.birthDate);
    setOptionalDate(m_partyDate, m_partyKnown, t.subject.partyDate);
    setOptionalDate(m_workDate, m_workKnown, t.subject.workDate);
    m_filling = false;
}

Transcript HeaderPane::transcript(Texts texts) const
{
    Transcript t;
    for (const Field &f : m_fields) {
        const QString v = value(f.box);
        // The accessor yields a reference into the new transcript, so the same table that fills
        // the boxes also reads them. Trimming cuts blanks and line breaks at both ends of a memo
        // but keeps those inside it.
        f.stored->value<QString>(t) = texts == Texts::Trimmed ? v.trimmed() : v;
    }
    t.start = startTime();
    t.end = endTime();
    t.subject.birthDate = m_person->dateValue(PersonFields::Part::BirthDate);
    t.subject.partyDate = optionalDate(m_partyDate, m_partyKnown);
    t.subject.workDate = optionalDate(m_workDate, m_workKnown);
    return t;
}

void HeaderPane::showPerson(const SubjectRecord::Found &person)
{
    m_filling = true;
    for (auto it = person.text.cbegin(); it != person.text.cend(); ++it)
        setColumnText(it.key(), it.value());
    if (person.birthDate)
        m_person->setDateValue(PersonFields::Part::BirthDate, *person.birthDate);
    // A person without one of these two dates gets its box unchecked, whereas a missing birth date
    // above leaves the shown one in place.
    setOptionalDate(m_partyDate, m_partyKnown, person.partyDate);
    setOptionalDate(m_workDate, m_workKnown, person.workDate);
    m_filling = false;
    // The register's age dates from when the person was written: the picked
    // birth date gives the age of today.
    if (person.birthDate)
        updateAge();
}

void HeaderPane::relabel(const QString &kind)
{
    const TranscriptKind::Labels l = TranscriptKind::labels(kind);
    // The pairs point into the local labels, which live until the end of the function. Both
    // interviewer captions share one text. No caption is checked for null, so the header has to be
    // built before the first call.
    const std::pair<QLabel *, const QString *> texts[] = {
        {m_captions.count, &l.count},
        {m_captions.countUnit, &l.countUnit},
        {m_captions.talkType, &l.type},
        {m_captions.startTime, &l.startTime},
        {m_captions.endTime, &l.endTime},
        {m_captions.place, &l.place},
        {m_captions.interviewer, &l.interviewer},
        {m_captions.secondInterviewer, &l.interviewer},
    };
    for (const auto &[label, text] : texts)
        label->setText(*text);
    // The names of the boxes are taken from the caption texts, so they are renewed only after all
    // captions have changed.
    renameBoxes();
}

void HeaderPane::focusField(SaveCheck::Field field)
{
    QWidget *w = field == SaveCheck::Field::TranscriptName ? static_cast<QWidget *>(m_title)
                 : field == SaveCheck::Field::SubjectName  ? m_subjectName
                 : field == SaveCheck::Field::IdCard       ? m_idCard
                                                           : nullptr;
    // A field that has no box here leaves focus and scroll position as they are.
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    // The pane may just have been shown again: its boxes get their places
    // first, then the box is scrolled into view.
    if (QLayout *l = m_scroll->widget()->layout())
        l->activate();
    m_scroll->ensureWidgetVisible(w);
}

void HeaderPane::interviewerChanged(const Official &official)
{
    // Filling the pick lists or showing a stored header moves the name boxes
    // too; only a name the user chooses brings its remembered particulars.
    if (m_filling)
        return;
    const QString name = official.name->currentText().trimmed();
    if (name.isEmpty())
        return;
    const auto p = DictionaryHistory::interviewerParticulars(m_session.paths.dictionaryFile(), name);
    // An empty remembered value never wipes what the box already holds; the same goes for unit and
    // post.
    if (!p.certificateNo.isEmpty())
        official.certificate->setText(p.certificateNo);
    if (!p.unit.isEmpty())
        official.unit->setText(p.unit);
    if (!p.post.isEmpty())
        official.post->setText(p.post);
}

void HeaderPane::updateAge()
{
    // A shown record keeps the age it was saved with; only a date the user
    // changes gives the age of today.
    if (m_filling)
        return;
    m_age->setText(ageText(Clock::now(), m_person->dateValue(PersonFields::Part::BirthDate)));
}

bool HeaderPane::eventFilter(QObject *watched, QEvent *event)
{
    // A press on either time caption, with whichever mouse button, is used up here and goes no
    // further.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == m_captions.startTime || watched == m_captions.endTime)) {
        Q_EMIT timeCaptionClicked();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter moves on to the next box instead of reaching the current one; m_career is exempt
    // because Enter breaks its lines.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != m_career) {
        // With the list dropped down, Enter has to reach the box to choose the marked item, so
        // focus stays.
        if (auto *c = qobject_cast<QComboBox *>(watched); c && c->view() && c->view()->isVisible())
            return QWidget::eventFilter(watched, event);
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
