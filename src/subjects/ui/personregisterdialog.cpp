#include "subjects/ui/personregisterdialog.h"

#include "core/clock.h"
#include "core/dateformats.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/widgettools.h"
#include "library/keyliststore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

const QDate kNoBirthDate(1900, 1, 1);

QString withoutLineBreaks(const QString &text)
{
    QString out = text;
    out.remove(u'\r');
    out.remove(u'\n');
    return out.trimmed();
}

QPlainTextEdit *memo(QWidget *parent, const QString &name, int height = 40)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setMaximumHeight(height);
    m->setTabChangesFocus(true);
    return m;
}

QComboBox *listBox(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

QDateEdit *datePicker(QWidget *parent, const QString &name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(DateFormats::date());
    d->setDate(Clock::today());
    return d;
}

} // namespace

const QList<PersonDictionaryBox> &personDictionaryBoxes()
{
    static const QList<PersonDictionaryBox> boxes{
        {u"cmbXL"_s, u"学历"_s, u"专科"_s}, {u"cmbXB"_s, u"性别"_s, u"男"_s},
        {u"cmbMZ"_s, u"民族"_s, u"汉族"_s}, {u"cmbZZMM"_s, u"政治面貌"_s, u"中共党员"_s},
        {u"cmbGJ"_s, u"国籍"_s, u"中国"_s}, {u"cmbZJ"_s, u"职级"_s, {}},
        {u"cmbRDDB"_s, u"人大代表"_s, {}},
    };
    return boxes;
}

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
    buildFields();
    fillDictionaries();
    resize(1000, 640);
    initialise();
}

void PersonRegisterDialog::buildFields()
{
    QWidget *p = fieldsPanel();
    auto *g = new QGridLayout(p);
    int row = 0;
    const auto put = [&](const QString &label, QWidget *w, int col, int span = 1) {
        auto *l = new QLabel(label, p);
        l->setBuddy(w);
        g->addWidget(l, row, col * 2);
        g->addWidget(w, row, col * 2 + 1, 1, span);
        return l;
    };
    m_edtXM = new QLineEdit(p);
    m_edtXM->setObjectName(u"edtXM"_s);
    m_edtCYM = new QLineEdit(p);
    m_edtCYM->setObjectName(u"edtCYM"_s);
    put(u"姓    名:"_s, m_edtXM, 0);
    put(u"曾 用 名:"_s, m_edtCYM, 1);
    ++row;
    m_cmbXB = listBox(p, u"cmbXB"_s);
    m_dtCSRQ = datePicker(p, u"dtCSRQ"_s);
    // A person stored without a birth date shows a blank picker (its lowest
    // date) rather than the date of the row shown before.
    m_dtCSRQ->setMinimumDate(kNoBirthDate);
    m_dtCSRQ->setSpecialValueText(u" "_s);
    put(u"性    别:"_s, m_cmbXB, 0);
    put(u"出生日期:"_s, m_dtCSRQ, 1);
    ++row;
    m_cmbXL = listBox(p, u"cmbXL"_s);
    m_edtNL = new QLineEdit(p);
    m_edtNL->setObjectName(u"edtNL"_s);
    put(u"学    历:"_s, m_cmbXL, 0);
    put(u"年    龄:"_s, m_edtNL, 1);
    ++row;
    m_cmbMZ = listBox(p, u"cmbMZ"_s);
    m_cmbZZMM = listBox(p, u"cmbZZMM"_s);
    put(u"民    族:"_s, m_cmbMZ, 0);
    put(u"政治面貌:"_s, m_cmbZZMM, 1);
    ++row;
    m_edtJG = new QLineEdit(p);
    m_edtJG->setObjectName(u"edtJG"_s);
    m_cmbGJ = listBox(p, u"cmbGJ"_s);
    put(u"籍    贯:"_s, m_edtJG, 0);
    g->addWidget(m_cmbGJ, row, 3);
    ++row;
    m_edtSFZH = new QLineEdit(p);
    m_edtSFZH->setObjectName(u"edtSFZH"_s);
    m_edtSFZH->setToolTip(u"输入身份证号后自动关联人员相关信息"_s);
    QLabel *idLabel = put(u"身份证号:"_s, m_edtSFZH, 0, 3);
    QPalette red = idLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    idLabel->setPalette(red);
    ++row;
    m_memZW = memo(p, u"memZW"_s);
    m_cmbZJ = listBox(p, u"cmbZJ"_s);
    put(u"职    务:"_s, m_memZW, 0);
    put(u"职    级:"_s, m_cmbZJ, 1);
    ++row;
    m_memGZDW = memo(p, u"memGZDW"_s);
    put(u"工作单位:"_s, m_memGZDW, 0, 3);
    ++row;
    m_memJTZZ = memo(p, u"memJTZZ"_s);
    m_memLXFS = memo(p, u"memLXFS"_s);
    put(u"家庭住址:"_s, m_memJTZZ, 0);
    put(u"联系方式:"_s, m_memLXFS, 1);
    ++row;
    m_cmbRDDB = listBox(p, u"cmbRDDB"_s);
    put(u"是否党代表、人大代表、政协委员:"_s, m_cmbRDDB, 0, 3);
    ++row;
    const auto optionalDate = [&](QCheckBox *&tick, QDateEdit *&date, const QString &name, const QString &hint) {
        auto *box = new QWidget(p);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        tick = new QCheckBox(box);
        tick->setObjectName(u"chk"_s + name);
        date = datePicker(box, u"dt"_s + name);
        box->setToolTip(hint);
        tick->setToolTip(hint);
        h->addWidget(tick);
        h->addWidget(date, 1);
        return box;
    };
    put(u"入党时间:"_s, optionalDate(m_chkRDSJ, m_dtRDSJ, u"RDSJ"_s, u"如果不是党员或者不知入党时间，请不要勾选"_s), 0);
    put(u"工作时间:"_s, optionalDate(m_chkGZSJ, m_dtGZSJ, u"GZSJ"_s, u"如不知参加工作时间，请不要勾选"_s), 1);
    ++row;
    m_memGZLL = memo(p, u"memGZLL"_s, 80);
    m_memGZLL->setPlaceholderText(u"请输入工作经历：2000.01-2006.09 XXXX镇办公室科员 "_s);
    m_memGZLL->setToolTip(m_memGZLL->placeholderText());
    put(u"工作履历:"_s, m_memGZLL, 0, 3);
    ++row;
    m_memJTCY = memo(p, u"memJTCY"_s, 80);
    m_memJTCY->setPlaceholderText(u"请输入家庭主要成员及职业、联系方式：妻子 李某 XXX单位职员 133XXXXX"_s);
    m_memJTCY->setToolTip(m_memJTCY->placeholderText());
    put(u"家庭主要成员情况:"_s, m_memJTCY, 0, 3);
    ++row;
    m_edtRYBH = new QLineEdit(p);
    m_edtRYBH->setObjectName(u"edtRYBH"_s);
    m_edtRYBH->setReadOnly(true);
    m_edtRYBH->setFocusPolicy(Qt::NoFocus);
    put(u"人员编号:"_s, m_edtRYBH, 0);
    g->setRowStretch(row + 1, 1);
}

void PersonRegisterDialog::fillDictionaries()
{
    const IniDocument dictionary = IniDocument::load(session().paths.dictionaryFile());
    for (const PersonDictionaryBox &b : personDictionaryBoxes()) {
        auto *combo = fieldsPanel()->findChild<QComboBox *>(b.objectName);
        combo->addItems(dictionaryValues(dictionary, b.section));
        if (!b.defaultItem.isEmpty())
            selectComboText(combo, b.defaultItem);
    }
}

QList<QWidget *> PersonRegisterDialog::allFields() const
{
    return {m_edtXM,   m_edtCYM,  m_cmbXB,   m_dtCSRQ,  m_cmbXL,  m_edtNL,   m_cmbMZ,   m_cmbZZMM,
            m_edtJG,   m_cmbGJ,   m_edtSFZH, m_memZW,   m_cmbZJ,  m_memGZDW, m_memJTZZ, m_memLXFS,
            m_cmbRDDB, m_chkRDSJ, m_dtRDSJ,  m_chkGZSJ, m_dtGZSJ, m_memGZLL, m_memJTCY};
}

void PersonRegisterDialog::setFieldsLocked(bool locked)
{
    for (QWidget *w : allFields()) {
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
    m_edtRYBH->setText(p.rybh);
    m_edtXM->setText(p.xm);
    m_edtCYM->setText(p.cym);
    m_edtNL->setText(p.nl);
    m_edtJG->setText(p.jg);
    m_edtSFZH->setText(p.sfzm);
    m_memZW->setPlainText(p.zw);
    m_memGZDW->setPlainText(p.gzdw);
    m_memJTZZ->setPlainText(p.jtzz);
    m_memLXFS->setPlainText(p.lxfs);
    m_memGZLL->setPlainText(p.gzll);
    m_memJTCY->setPlainText(p.jtcy);
    selectComboText(m_cmbXB, p.xb);
    selectComboText(m_cmbXL, p.xl);
    selectComboText(m_cmbMZ, p.mz);
    selectComboText(m_cmbZZMM, p.zzmm);
    selectComboText(m_cmbGJ, p.gj);
    selectComboText(m_cmbZJ, p.zj);
    selectComboText(m_cmbRDDB, p.rddb);
    m_dtCSRQ->setDate(p.csrq.isValid() ? p.csrq : kNoBirthDate);
    m_chkRDSJ->setChecked(p.rdsj.isValid());
    if (p.rdsj.isValid())
        m_dtRDSJ->setDate(p.rdsj);
    m_chkGZSJ->setChecked(p.gzsj.isValid());
    if (p.gzsj.isValid())
        m_dtGZSJ->setDate(p.gzsj);
}

void PersonRegisterDialog::beginInsert()
{
    for (QLineEdit *e : {m_edtRYBH, m_edtXM, m_edtCYM, m_edtNL, m_edtJG, m_edtSFZH})
        e->clear();
    for (QPlainTextEdit *m : {m_memZW, m_memGZDW, m_memJTZZ, m_memLXFS, m_memGZLL, m_memJTCY})
        m->clear();
    m_cmbRDDB->setCurrentIndex(-1);
    setFieldsLocked(false);
    m_edtXM->setFocus();
}

void PersonRegisterDialog::beginEdit()
{
    setFieldsLocked(false);
    m_edtXM->setFocus();
}

PersonRecord PersonRegisterDialog::fieldValues() const
{
    PersonRecord p;
    p.rybh = m_edtRYBH->text().trimmed();
    p.xm = m_edtXM->text().trimmed();
    p.cym = m_edtCYM->text().trimmed();
    p.xb = m_cmbXB->currentText().trimmed();
    p.xl = m_cmbXL->currentText().trimmed();
    p.csrq = m_dtCSRQ->date() == kNoBirthDate ? QDate() : m_dtCSRQ->date();
    p.nl = m_edtNL->text().trimmed();
    p.mz = m_cmbMZ->currentText().trimmed();
    p.zzmm = m_cmbZZMM->currentText().trimmed();
    p.jg = m_edtJG->text().trimmed();
    p.gj = m_cmbGJ->currentText().trimmed();
    p.sfzm = m_edtSFZH->text().trimmed();
    p.zw = withoutLineBreaks(m_memZW->toPlainText());
    p.jtzz = withoutLineBreaks(m_memJTZZ->toPlainText());
    p.lxfs = withoutLineBreaks(m_memLXFS->toPlainText());
    p.gzdw = m_memGZDW->toPlainText().trimmed();
    p.zj = m_cmbZJ->currentText().trimmed();
    p.rddb = m_cmbRDDB->currentText().trimmed();
    p.rdsj = m_chkRDSJ->isChecked() ? m_dtRDSJ->date() : QDate();
    p.gzsj = m_chkGZSJ->isChecked() ? m_dtGZSJ->date() : QDate();
    p.gzll = m_memGZLL->toPlainText().trimmed();
    p.jtcy = m_memJTCY->toPlainText().trimmed();
    return p;
}

bool PersonRegisterDialog::saveRecord()
{
    PersonRecord p = fieldValues();
    if (p.xm.isEmpty()) {
        showTableMessage(1, u"姓名"_s);
        m_edtXM->setFocus();
        return false;
    }
    if (p.sfzm.isEmpty()) {
        showTableMessage(1, u"身份证号"_s);
        m_edtSFZH->setFocus();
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
        m_edtSFZH->setFocus();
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
    const QString number = m_edtRYBH->text().trimmed();
    if (number.isEmpty())
        return false;
    if (showTableMessage(29, u"真的要删除吗？"_s) != MsgResult::Ok)
        return false;
    if (!runChange([&](const QSqlDatabase &db, QString *error) { return deletePerson(db, number, error); })) {
        close();
        return false;
    }
    return true;
}
