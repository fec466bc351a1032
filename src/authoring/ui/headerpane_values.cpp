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
    s.replace(u"\r\n"_s, u"\n"_s);
    s.replace(u"\n"_s, u"\r\n"_s);
    return s;
}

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
    const QString v = value.trimmed();
    int at = -1;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).trimmed() == v) {
            at = i;
            break;
        }
    if (at >= 0) {
        c->setCurrentIndex(at);
        if (c->isEditable())
            c->setEditText(c->itemText(at));
        return;
    }
    if (c->isEditable()) {
        c->setCurrentIndex(-1);
        c->setEditText(value);
    } else if (v.isEmpty()) {
        c->setCurrentIndex(-1);
    } else {
        c->addItem(value);
        c->setCurrentIndex(c->count() - 1);
    }
}

// The widget of a field as the type its kind gives it.
template <typename T> T *checkedCast(QWidget *w)
{
    auto *t = qobject_cast<T *>(w);
    Q_ASSERT(t);
    return t;
}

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

QWidget *HeaderPane::control(const QString &nameOrColumn) const
{
    if (m_byName.contains(nameOrColumn))
        return m_fields[m_byName.value(nameOrColumn)].widget;
    if (m_byColumn.contains(nameOrColumn))
        return m_fields[m_byColumn.value(nameOrColumn)].widget;
    for (QWidget *w :
         {static_cast<QWidget *>(m_startDate), static_cast<QWidget *>(m_startTime), static_cast<QWidget *>(m_endDate),
          static_cast<QWidget *>(m_endTime), static_cast<QWidget *>(m_birth)})
        if (w->objectName() == nameOrColumn)
            return w;
    if (m_optional.contains(nameOrColumn))
        return m_optional.value(nameOrColumn).first;
    return nullptr;
}

template <typename T> T *HeaderPane::box(const QString &name) const
{
    auto *w = qobject_cast<T *>(control(name));
    Q_ASSERT(w);
    return w;
}

QComboBox *HeaderPane::kindBox() const
{
    return box<QComboBox>(u"cmbbllb"_s);
}

QComboBox *HeaderPane::talkTypeBox() const
{
    return box<QComboBox>(u"cmbTHLX"_s);
}

QComboBox *HeaderPane::personTypeBox() const
{
    return box<QComboBox>(u"cmbRYLX"_s);
}

QComboBox *HeaderPane::placeBox() const
{
    return box<QComboBox>(u"edtTHDD"_s);
}

QLineEdit *HeaderPane::idCardEdit() const
{
    return box<QLineEdit>(u"edtSFZH"_s);
}

QLabel *HeaderPane::caption(const QString &name) const
{
    QLabel *l = m_labels.value(name);
    Q_ASSERT(l);
    return l;
}

QString HeaderPane::value(const Field &f) const
{
    switch (f.kind) {
    case Kind::Text:
        if (auto *e = checkedCast<QLineEdit>(f.widget))
            return e->text();
        break;
    case Kind::List:
    case Kind::Combo:
        if (auto *c = checkedCast<QComboBox>(f.widget))
            return c->currentText();
        break;
    case Kind::Memo:
        if (auto *m = checkedCast<QPlainTextEdit>(f.widget))
            return fromMemo(m->toPlainText());
        break;
    }
    return {};
}

void HeaderPane::setValue(const Field &f, const QString &v)
{
    switch (f.kind) {
    case Kind::Text:
        if (auto *e = checkedCast<QLineEdit>(f.widget))
            e->setText(v);
        break;
    case Kind::List:
    case Kind::Combo:
        if (auto *c = checkedCast<QComboBox>(f.widget))
            showInCombo(c, v);
        break;
    case Kind::Memo:
        if (auto *m = checkedCast<QPlainTextEdit>(f.widget))
            m->setPlainText(toMemo(v));
        break;
    }
}

QString HeaderPane::text(const QString &column) const
{
    return m_byColumn.contains(column) ? value(m_fields[m_byColumn.value(column)]) : QString();
}

void HeaderPane::setText(const QString &column, const QString &v)
{
    if (m_byColumn.contains(column))
        setValue(m_fields[m_byColumn.value(column)], v);
}

void HeaderPane::fillLists()
{
    const IniDocument dictionary = IniDocument::load(m_session.paths.dictionaryFile());
    for (const Field &f : m_fields) {
        if (f.kind != Kind::List && f.kind != Kind::Combo)
            continue;
        auto *c = checkedCast<QComboBox>(f.widget);
        if (!c)
            continue;
        QStringList items;
        if (f.column == u"thlx"_s)
            items = DictionarySource::values(m_session.paths.filePath(u"提问模板/zdxx.ini"_s), u"谈话类型"_s);
        else if (!f.section.isEmpty())
            items = dictionaryValues(dictionary, f.section);
        if (f.column == u"thlb"_s && items.isEmpty())
            items = {u"谈话笔录"_s, u"讯问笔录"_s, u"询问笔录"_s};
        c->clear();
        c->addItems(items);
    }
}

void HeaderPane::fillForNewTranscript()
{
    m_filling = true;
    fillLists();
    const std::pair<const char16_t *, const char16_t *> defaults[] = {
        {u"cmbbllb", u"谈话笔录"}, {u"cmbRYLX", u"当事人"}, {u"cmbTHLX", u"一般谈话"},
        {u"edtTHR", u""},          {u"edtTHR1", u""},       {u"edtJLR", u""},
    };
    for (const auto &[name, def] : defaults)
        applyDefault(box<QComboBox>(QString::fromUtf16(name)), QString::fromUtf16(def));
    // The particulars of the person start without a choice and without a birth
    // date; the history memos show their examples as placeholders only.
    m_person->clearChoices();
    placeBox()->setEditText(m_session.unit.askAddress);
    m_count->setText(u"1"_s);
    const QDateTime now = Clock::now();
    setTimes(now, now);
    setText(u"thdx_gzll"_s, QString());
    setText(u"thdx_jtcy"_s, QString());
    m_filling = false;
}

void HeaderPane::setOptionalDate(const QString &name, const std::optional<QDate> &d)
{
    const auto pair = m_optional.value(name);
    pair.first->setDate(d ? *d : QDate());
    pair.second->setChecked(d.has_value());
}

void HeaderPane::setTimes(const QDateTime &start, const QDateTime &end)
{
    m_startDate->setDate(start.isValid() ? start.date() : QDate());
    m_startTime->setTime(start.time());
    m_endDate->setDate(end.isValid() ? end.date() : QDate());
    m_endTime->setTime(end.time());
}

void HeaderPane::setStartNow()
{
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
    return m_count->isEnabled();
}

void HeaderPane::showTranscript(const Transcript &t, bool withTimes)
{
    m_filling = true;
    for (const Field &f : m_fields)
        if (f.column != u"thcs"_s)
            setValue(f, TranscriptFields::text(t, f.column));
    if (withTimes)
        setTimes(t.start, t.end);
    else
        setTimes(Clock::now(), Clock::now());
    m_person->setDateValue(PersonFields::Part::BirthDate, t.subject.birthDate);
    setOptionalDate(u"dtRDSJ"_s, t.subject.partyDate);
    setOptionalDate(u"dtGZSJ"_s, t.subject.workDate);
    m_filling = false;
}

Transcript HeaderPane::transcript(Texts texts) const
{
    Transcript t;
    for (const Field &f : m_fields)
        TranscriptFields::setText(t, f.column, texts == Texts::Trimmed ? value(f).trimmed() : value(f));
    t.start = startTime();
    t.end = endTime();
    t.subject.birthDate = m_person->dateValue(PersonFields::Part::BirthDate);
    const auto party = m_optional.value(u"dtRDSJ"_s);
    const auto work = m_optional.value(u"dtGZSJ"_s);
    if (party.second->isChecked() && party.first->date().isValid())
        t.subject.partyDate = party.first->date();
    if (work.second->isChecked() && work.first->date().isValid())
        t.subject.workDate = work.first->date();
    return t;
}

void HeaderPane::showPerson(const SubjectRecord::Found &person)
{
    m_filling = true;
    for (auto it = person.text.cbegin(); it != person.text.cend(); ++it)
        setText(it.key(), it.value());
    if (person.birthDate)
        m_person->setDateValue(PersonFields::Part::BirthDate, *person.birthDate);
    setOptionalDate(u"dtRDSJ"_s, person.partyDate);
    setOptionalDate(u"dtGZSJ"_s, person.workDate);
    m_filling = false;
    // The register's age dates from when the person was written: the picked
    // birth date gives the age of today.
    if (person.birthDate)
        updateAge();
}

void HeaderPane::relabel(const QString &kind)
{
    const TranscriptKind::Labels l = TranscriptKind::labels(kind);
    const std::pair<const char16_t *, const QString *> texts[] = {
        {u"lblTHCS", &l.count},      {u"lblTHCS2", &l.countUnit},  {u"lblTHLX", &l.type},
        {u"lblKSSJ", &l.startTime},  {u"lblJSSJ", &l.endTime},     {u"lblTHDD", &l.place},
        {u"lblTHR", &l.interviewer}, {u"lblTHR1", &l.interviewer},
    };
    for (const auto &[name, text] : texts)
        if (QLabel *label = caption(QString::fromUtf16(name)))
            label->setText(*text);
    renameBoxes();
}

void HeaderPane::focusField(const QString &column)
{
    QWidget *w = control(column);
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    // The pane may just have been shown again: its boxes get their places
    // first, then the box is scrolled into view.
    if (QLayout *l = m_scroll->widget()->layout())
        l->activate();
    m_scroll->ensureWidgetVisible(w);
}

void HeaderPane::interviewerChanged(const QString &nameColumn)
{
    // Filling the pick lists or showing a stored header moves the name boxes
    // too; only a name the user chooses brings its remembered particulars.
    if (m_filling)
        return;
    const QString name = text(nameColumn).trimmed();
    if (name.isEmpty())
        return;
    const auto p = DictionaryHistory::interviewerParticulars(m_session.paths.dictionaryFile(), name);
    const QString prefix = nameColumn;
    const QString unitColumn = prefix == u"thr"_s ? u"thr_dwzw"_s : prefix == u"thr1"_s ? u"thr1_dw"_s : u"jlr_dwzw"_s;
    if (!p.certificateNo.isEmpty())
        setText(prefix + u"_zjhm"_s, p.certificateNo);
    if (!p.unit.isEmpty())
        setText(unitColumn, p.unit);
    if (!p.post.isEmpty())
        setText(prefix + u"_zw"_s, p.post);
}

void HeaderPane::updateAge()
{
    // A shown record keeps the age it was saved with; only a date the user
    // changes gives the age of today.
    if (m_filling)
        return;
    setText(u"thdx_nl"_s, ageText(Clock::now(), m_person->dateValue(PersonFields::Part::BirthDate)));
}

bool HeaderPane::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == m_labels.value(u"lblKSSJ"_s) || watched == m_labels.value(u"lblJSSJ"_s))) {
        Q_EMIT timeCaptionClicked();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != control(u"mGZLL"_s)) {
        if (auto *c = qobject_cast<QComboBox *>(watched); c && c->view() && c->view()->isVisible())
            return QWidget::eventFilter(watched, event);
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
