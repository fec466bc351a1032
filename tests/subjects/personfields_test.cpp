#include "subjects/ui/personfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Part = PersonFields::Part;

// The one form in its two styles: each keeps the names and the behaviour of
// the form it stands in.
TEST(PersonFieldsTest, EachStyleKeepsItsFormsNamesAndBoxes)
{
    PersonFields header(PersonFields::Style::TranscriptHeader);
    PersonFields reg(PersonFields::Style::Register);
    const struct
    {
        Part part;
        QString headerName;
        QString registerName;
    } names[] = {
        {Part::Name, u"edtXM"_s, u"edtXM"_s},        {Part::Sex, u"cmbXB"_s, u"cmbXB"_s},
        {Part::Post, u"mZW"_s, u"memZW"_s},          {Part::WorkUnit, u"mGZDW"_s, u"memGZDW"_s},
        {Part::Family, u"mJTCYQK"_s, u"memJTCY"_s},  {Part::Deputy, u"edtRDDB"_s, u"cmbRDDB"_s},
        {Part::PartyDate, u"dtRDSJ"_s, u"dtRDSJ"_s}, {Part::Nationality, u"cmbGJ"_s, u"cmbGJ"_s},
    };
    for (const auto &n : names) {
        ASSERT_NE(header.control(n.part), nullptr);
        EXPECT_EQ(header.control(n.part)->objectName(), n.headerName);
        EXPECT_EQ(reg.control(n.part)->objectName(), n.registerName);
    }
    EXPECT_EQ(header.check(Part::WorkDate)->objectName(), u"chkGZSJ"_s);
    EXPECT_EQ(reg.check(Part::WorkDate)->objectName(), u"chkGZSJ"_s);

    // The header: typed pick lists with their limits, a pick button, no person number.
    auto *nation = static_cast<QComboBox *>(header.control(Part::Nation));
    EXPECT_TRUE(nation->isEditable());
    EXPECT_EQ(nation->lineEdit()->maxLength(), 168);
    EXPECT_FALSE(static_cast<QComboBox *>(header.control(Part::Sex))->isEditable());
    EXPECT_EQ(static_cast<QLineEdit *>(header.control(Part::IdCard))->maxLength(), 21);
    EXPECT_EQ(header.control(Part::PersonNo), nullptr);
    int picks = 0;
    QObject::connect(&header, &PersonFields::pickRequested, [&picks] { ++picks; });
    header.findChild<QToolButton *>(u"btnSelectPerson"_s)->click();
    EXPECT_EQ(picks, 1);

    // The register: fixed lists, a read-only person number outside the inputs.
    EXPECT_FALSE(static_cast<QComboBox *>(reg.control(Part::Nation))->isEditable());
    auto *number = static_cast<QLineEdit *>(reg.control(Part::PersonNo));
    EXPECT_TRUE(number->isReadOnly());
    EXPECT_FALSE(reg.inputs().contains(number));
    EXPECT_EQ(reg.findChild<QToolButton *>(u"btnSelectPerson"_s), nullptr);
    EXPECT_EQ(reg.label(Part::Name)->buddy(), reg.control(Part::Name));
}

TEST(PersonFieldsTest, HeaderMemosStopAtTheirLimitRegisterMemosDoNot)
{
    PersonFields header(PersonFields::Style::TranscriptHeader);
    PersonFields reg(PersonFields::Style::Register);
    const QString longText(150, u'甲');
    auto *headerPost = static_cast<QPlainTextEdit *>(header.control(Part::Post));
    auto *registerPost = static_cast<QPlainTextEdit *>(reg.control(Part::Post));
    headerPost->setPlainText(longText);
    registerPost->setPlainText(longText);
    EXPECT_EQ(headerPost->toPlainText(), QString(100, u'甲'));
    EXPECT_EQ(registerPost->toPlainText(), longText);
}
