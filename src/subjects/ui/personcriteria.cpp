#include "subjects/ui/personcriteria.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCriterionLength = 8;

QLineEdit *addField(QGridLayout *layout, int row, int column, const QString &label, const QString &name, int maxLength)
{
    QWidget *parent = layout->parentWidget();
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    layout->addWidget(new QLabel(label, parent), row, column);
    layout->addWidget(e, row, column + 1);
    return e;
}

} // namespace

PersonQuery PersonCriteria::query(int limit) const
{
    PersonQuery q;
    q.name = name->text().trimmed();
    q.idCard = idCard->text().trimmed();
    q.workUnit = workUnit->text().trimmed();
    q.limit = limit;
    return q;
}

PersonCriteria addPersonCriteria(QGridLayout *layout, int row, int nameMaxLength)
{
    PersonCriteria c;
    c.name = addField(layout, row, 0, u"姓名："_s, u"edtXM"_s, nameMaxLength);
    c.idCard = addField(layout, row, 2, u"身份证号："_s, u"edtSFZH"_s, kCriterionLength);
    c.workUnit = addField(layout, row, 4, u"工作单位："_s, u"edtGZDW"_s, kCriterionLength);
    return c;
}

QLineEdit *makeCountEdit(QWidget *parent, const QString &objectName, const QString &initial)
{
    auto *e = new QLineEdit(initial, parent);
    e->setObjectName(objectName);
    e->setMaxLength(6);
    e->setMaximumWidth(60);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), e));
    return e;
}

int shownCount(QLineEdit *countEdit)
{
    if (countEdit->text().trimmed().isEmpty())
        countEdit->setText(u"20"_s);
    bool ok = false;
    const qlonglong count = countEdit->text().trimmed().toLongLong(&ok);
    return ok ? static_cast<int>(std::min<qlonglong>(count, INT_MAX)) : 20;
}
