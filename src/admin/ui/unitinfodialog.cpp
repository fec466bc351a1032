#include "admin/ui/unitinfodialog.h"

#include "admin/unitsettings.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/programend.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UnitInfoDialog::UnitInfoDialog(Session &session, ProgramEnd &end, QWidget *parent)
    : QDialog(parent), m_session(session), m_end(end)
{
    setObjectName(u"TfrmDWSZ"_s);
    setWindowTitle(u"单位信息设置"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto makeEdit = [this](const QString &name, const QString &hint) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(320);
        if (!hint.isEmpty()) {
            e->setToolTip(hint);
            e->setPlaceholderText(hint);
        }
        return e;
    };
    m_unitNameEdit = makeEdit(u"edtDWQC"_s, u"请输入办案单位（部门）名称，例如'中共XXX纪律检查委员会'"_s);
    m_unitShortNameEdit = makeEdit(u"edtDWJC"_s, {});
    m_askAddressEdit = makeEdit(u"edtTHDD"_s, u"请输入常用询问（讯）、谈话地点，例如'第一监察室谈话室'"_s);
    m_fileShortEdit = makeEdit(u"edtWSJC"_s, {});
    m_fileUnitEdit = makeEdit(u"edtWSTT"_s, {});
    m_adminNoEdit = makeEdit(u"edtXZQH"_s, u"请输入本地行政区划代码(6位)"_s);
    m_adminNoEdit->setMaxLength(6);

    m_longDatetimeButton = new QRadioButton(u"带时间：2016-01-01 10:11"_s, this);
    m_longDatetimeButton->setObjectName(u"rbLongTime"_s);
    m_shortDatetimeButton = new QRadioButton(u"不带时间2016-01-01"_s, this);
    m_shortDatetimeButton->setObjectName(u"rbShortTime"_s);
    auto *timeGroup = new QButtonGroup(this);
    timeGroup->addButton(m_longDatetimeButton);
    timeGroup->addButton(m_shortDatetimeButton);
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(m_longDatetimeButton);
    timeRow->addWidget(m_shortDatetimeButton);
    timeRow->addStretch();

    m_idCardCheckBox = new QCheckBox(u"保存前检查身份证号码"_s, this);
    m_idCardCheckBox->setObjectName(u"chkSFZHJC"_s);

    m_saveButton = new QPushButton(u"保存(&S)"_s, this);
    m_saveButton->setObjectName(u"btnSave"_s);
    m_exitButton = new QPushButton(u"退出(&E)"_s, this);
    m_exitButton->setObjectName(u"btnExit"_s);
    m_saveButton->setAutoDefault(false);
    m_exitButton->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(u"办案单位全称："_s, m_unitNameEdit);
    form->addRow(u"办案单位简称："_s, m_unitShortNameEdit);
    form->addRow(u"常用谈话地点："_s, m_askAddressEdit);
    form->addRow(u"文书文号简称："_s, m_fileShortEdit);
    form->addRow(u"文书抬头单位："_s, m_fileUnitEdit);
    form->addRow(u"本地行政区划："_s, m_adminNoEdit);
    form->addRow(u"问话时间格式："_s, timeRow);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(m_idCardCheckBox);
    checkRow->addStretch();
    form->addRow(u"身份证号检查："_s, checkRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    const UnitSettings stored = readUnitSettings(m_session.paths.unitInfoFile());
    m_unitNameEdit->setText(stored.unitName);
    m_unitShortNameEdit->setText(stored.unitShortName);
    m_askAddressEdit->setText(stored.askAddress);
    m_fileShortEdit->setText(stored.fileShort);
    m_fileUnitEdit->setText(stored.fileUnit);
    m_adminNoEdit->setText(stored.adminNo);
    (stored.longDatetime ? m_longDatetimeButton : m_shortDatetimeButton)->setChecked(true);
    m_idCardCheckBox->setChecked(stored.idCardCheck);

    connect(m_saveButton, &QPushButton::clicked, this, &UnitInfoDialog::save);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    m_unitNameEdit->setFocus();
}

void UnitInfoDialog::save()
{
    UnitSettings entered;
    entered.unitName = m_unitNameEdit->text();
    entered.unitShortName = m_unitShortNameEdit->text();
    entered.askAddress = m_askAddressEdit->text();
    entered.fileShort = m_fileShortEdit->text();
    entered.fileUnit = m_fileUnitEdit->text();
    entered.adminNo = m_adminNoEdit->text();
    entered.longDatetime = m_longDatetimeButton->isChecked();
    entered.idCardCheck = m_idCardCheckBox->isChecked();

    const UnitSettingsFault fault = checkUnitSettings(entered);
    if (fault.field != UnitSettingsField::None) {
        if (fault.missing)
            showTableMessage(1, fault.caption);
        else
            showMessage({u"提示"_s, adminNoFormatMessage(), MsgIcon::Information, MsgButtons::Ok});
        QLineEdit *edit = fault.field == UnitSettingsField::UnitName     ? m_unitNameEdit
                          : fault.field == UnitSettingsField::AskAddress ? m_askAddressEdit
                                                                         : m_adminNoEdit;
        edit->setFocus();
        edit->selectAll();
        return;
    }

    QString error;
    if (!saveUnitSettings(m_session.paths, entered, &error)) {
        showFailure(error);
        return;
    }
    const UnitSettings saved = trimmedUnitSettings(entered);
    m_session.unit.askAddress = saved.askAddress;
    m_session.unit.name = saved.unitName;
    showMessage({u"提示"_s, u"保存成功！系统将关闭，关闭后请重新登录系统!"_s, MsgIcon::Information, MsgButtons::Ok});
    accept();
    m_end.requestEnd(this);
}
