#include "subjects/ui/personregisterdialog.h"

#include "core/clock.h"
#include "core/dateformats.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/widgettools.h"
#include "core/ui/windowfit.h"
#include "library/keyliststore.h"
#include "subjects/ui/personfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Part = PersonFields::Part;

namespace {

QString withoutLineBreaks(const QString &text)
{
    QString out = text;
    out.remove(u'\r');
    out.remove(u'\n');
    return out.trimmed();
}

} // namespace

PersonRegisterDialog::PersonRegisterDialog(Session &session, QWidget *parent) : RecordBrowserDialog(session, parent)
{
    setObjectName(u"TfrmJCDXGL"_s);
    setWindowTitle(u"人员管理"_s);
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({u"编号"_s, u"姓名"_s, u"性别"_s, u"身份证号"_s});
    setGridModel(m_model);
    const int widths[] = {60, 80, 80, 80};
    for (int c = 0; c < 4; ++c)
        grid()->setColumnWidth(c, widths[c]);
    fitGridColumns(grid(), {0, 2, 3}, 1);
    buildFields();
    fillDictionaries();
    fitWindowToScreen(this, QSize(1000, 640));
    initialise();
}

void PersonRegisterDialog::buildFields()
{
    auto *column = new QVBoxLayout(fieldsPanel());
    column->setContentsMargins(0, 0, 0, 0);
    // The fields scroll where the screen is too low for all of them.
    auto *scroll = new QScrollArea(fieldsPanel());
    scroll->setObjectName(u"scrFields"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_person = new PersonFields(PersonFields::Style::Register, scroll);
    scroll->setWidget(m_person);
    scroll->setMinimumWidth(m_person->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    column->addWidget(scroll);
}

QLineEdit *PersonRegisterDialog::line(Part part) const
{
    return static_cast<QLineEdit *>(m_person->control(part));
}

QComboBox *PersonRegisterDialog::list(Part part) const
{
    return static_cast<QComboBox *>(m_person->control(part));
}

QPlainTextEdit *PersonRegisterDialog::memo(Part part) const
{
    return static_cast<QPlainTextEdit *>(m_person->control(part));
}

void PersonRegisterDialog::fillDictionaries()
{
    const IniDocument dictionary = IniDocument::load(session().paths.dictionaryFile());
    for (const Part part : m_person->parts())
        if (!m_person->section(part).isEmpty())
            list(part)->addItems(dictionaryValues(dictionary, m_person->section(part)));
    // A pick list shows no item until the user or a stored person chooses one.
    m_person->clearChoices();
}

void PersonRegisterDialog::setFieldsLocked(bool locked)
{
    for (QWidget *w : m_person->inputs()) {
        if (locked)
            lockEditControl(w);
        else
            unlockEditControl(w);
    }
}

bool PersonRegisterDialog::loadList()
{
    QString error;
    const QSqlDatabase db = connection(&error);
    if (!db.isValid() || !listPersons(db, &m_rows, &error)) {
        showFailure(error);
        return false;
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const PersonRecord &p : std::as_const(m_rows))
        m_model->appendRow(
            {new QStandardItem(p.rybh), new QStandardItem(p.xm), new QStandardItem(p.xb), new QStandardItem(p.sfzm)});
    return true;
}

void PersonRegisterDialog::showCurrentRow(int row)
{
    setFieldsLocked(true);
    const PersonRecord p = row >= 0 && row < m_rows.size() ? m_rows[row] : PersonRecord();
    m_person->clearChoices(); // a value the row lacks never stays from the row shown before
    line(Part::PersonNo)->setText(p.rybh);
    line(Part::Name)->setText(p.xm);
    line(Part::FormerName)->setText(p.cym);
    line(Part::Age)->setText(p.nl);
    line(Part::NativePlace)->setText(p.jg);
    line(Part::IdCard)->setText(p.sfzm);
    memo(Part::Post)->setPlainText(p.zw);
    memo(Part::WorkUnit)->setPlainText(p.gzdw);
    memo(Part::Address)->setPlainText(p.jtzz);
    memo(Part::Phone)->setPlainText(p.lxfs);
    memo(Part::Career)->setPlainText(p.gzll);
    memo(Part::Family)->setPlainText(p.jtcy);
    selectComboText(list(Part::Sex), p.xb);
    selectComboText(list(Part::Education), p.xl);
    selectComboText(list(Part::Nation), p.mz);
    selectComboText(list(Part::PoliticalStatus), p.zzmm);
    selectComboText(list(Part::Nationality), p.gj);
    selectComboText(list(Part::Rank), p.zj);
    selectComboText(list(Part::Deputy), p.rddb);
    m_person->setDateValue(Part::BirthDate, p.csrq);
    m_person->setDateValue(Part::PartyDate, p.rdsj);
    m_person->setDateValue(Part::WorkDate, p.gzsj);
}

void PersonRegisterDialog::beginInsert()
{
    for (QLineEdit *e : {line(Part::PersonNo), line(Part::Name), line(Part::FormerName), line(Part::Age),
                         line(Part::NativePlace), line(Part::IdCard)})
        e->clear();
    for (QPlainTextEdit *m : {memo(Part::Post), memo(Part::WorkUnit), memo(Part::Address), memo(Part::Phone),
                              memo(Part::Career), memo(Part::Family)})
        m->clear();
    m_person->clearChoices();
    setFieldsLocked(false);
    line(Part::Name)->setFocus();
}

void PersonRegisterDialog::beginEdit()
{
    setFieldsLocked(false);
    line(Part::Name)->setFocus();
}

PersonRecord PersonRegisterDialog::fieldValues() const
{
    PersonRecord p;
    p.rybh = line(Part::PersonNo)->text().trimmed();
    p.xm = line(Part::Name)->text().trimmed();
    p.cym = line(Part::FormerName)->text().trimmed();
    p.xb = list(Part::Sex)->currentText().trimmed();
    p.xl = list(Part::Education)->currentText().trimmed();
    p.csrq = m_person->dateValue(Part::BirthDate);
    p.nl = line(Part::Age)->text().trimmed();
    p.mz = list(Part::Nation)->currentText().trimmed();
    p.zzmm = list(Part::PoliticalStatus)->currentText().trimmed();
    p.jg = line(Part::NativePlace)->text().trimmed();
    p.gj = list(Part::Nationality)->currentText().trimmed();
    p.sfzm = line(Part::IdCard)->text().trimmed();
    p.zw = withoutLineBreaks(memo(Part::Post)->toPlainText());
    p.jtzz = withoutLineBreaks(memo(Part::Address)->toPlainText());
    p.lxfs = withoutLineBreaks(memo(Part::Phone)->toPlainText());
    p.gzdw = memo(Part::WorkUnit)->toPlainText().trimmed();
    p.zj = list(Part::Rank)->currentText().trimmed();
    p.rddb = list(Part::Deputy)->currentText().trimmed();
    p.rdsj = m_person->dateValue(Part::PartyDate);
    p.gzsj = m_person->dateValue(Part::WorkDate);
    p.gzll = memo(Part::Career)->toPlainText().trimmed();
    p.jtcy = memo(Part::Family)->toPlainText().trimmed();
    return p;
}

bool PersonRegisterDialog::saveRecord()
{
    PersonRecord p = fieldValues();
    if (p.xm.isEmpty()) {
        showTableMessage(1, u"姓名"_s);
        line(Part::Name)->setFocus();
        return false;
    }
    if (p.sfzm.isEmpty()) {
        showTableMessage(1, u"身份证号"_s);
        line(Part::IdCard)->setFocus();
        return false;
    }
    // The identity-card number finds a person again: two persons may not share it.
    QString error;
    const QSqlDatabase db = connection(&error);
    PersonRecord other;
    bool found = false;
    if (!db.isValid() || !findPersonByIdCard(db, p.sfzm, &other, &found, &error)) {
        showFailure(error);
        return false;
    }
    if (found && (state() == State::Insert || other.rybh != p.rybh)) {
        showMessage({u"提示"_s, u"该身份证号人员已存在，请确认！"_s, MsgIcon::Error, MsgButtons::Ok});
        line(Part::IdCard)->setFocus();
        return false;
    }
    const bool saved = state() == State::Edit
                           ? runChange([&](const QSqlDatabase &tx, QString *e) { return updatePerson(tx, p, e); })
                           : runChange([&](const QSqlDatabase &tx, QString *e) {
                                 return insertPerson(tx, session().unit.adminNo, p, e);
                             });
    if (saved)
        showTableMessage(24, u"保存成功"_s);
    return saved;
}

bool PersonRegisterDialog::deleteRecord()
{
    const QString number = line(Part::PersonNo)->text().trimmed();
    if (number.isEmpty())
        return false;
    if (!confirmDelete(u"人员"_s, line(Part::Name)->text(), number))
        return false;
    if (!runChange([&](const QSqlDatabase &db, QString *error) { return deletePerson(db, number, error); })) {
        close();
        return false;
    }
    return true;
}
