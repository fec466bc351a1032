#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class DateField;
class QLabel;

// The particulars of a person (name, former name, sex, birth date, identity
// number, age, nation, political status, native place, education,
// nationality, work and party dates, work unit, post, rank, address, phone,
// deputy, career, family), laid out as one of the two forms that show them:
//  - Style::TranscriptHeader: one column, editable pick lists with maximum
//    lengths, a pick button beside the name (the editor's header);
//  - Style::Register: two columns, fixed pick lists, the read-only person
//    number (the register).
// Every date box takes typed dates and starts empty (no date).
// The controls keep the object names of their form (edtXM, cmbXB, mZW or
// memZW, ...).
class PersonFields : public QWidget
{
    Q_OBJECT
public:
    enum class Style { TranscriptHeader, Register };
    enum class Part {
        Name,
        FormerName,
        Sex,
        BirthDate,
        IdCard,
        Age,
        Nation,
        PoliticalStatus,
        NativePlace,
        Education,
        Nationality,
        WorkDate,
        PartyDate,
        WorkUnit,
        Post,
        Rank,
        Address,
        Phone,
        Deputy,
        Career,
        Family,
        PersonNo,
    };
    // How a part is edited: line, fixed list, editable list, multi-line text,
    // date, or date that is only set when its box is ticked.
    enum class Kind { Text, List, Combo, Memo, Date, OptionalDate };

    explicit PersonFields(Style style, QWidget *parent = nullptr);

    // The parts this style shows, in their order.
    QList<Part> parts() const;
    Kind kind(Part part) const;
    // The control of a part (nullptr when the style has none), its caption
    // and, for an optional date, its tick box.
    QWidget *control(Part part) const;
    QLabel *label(Part part) const;
    QCheckBox *check(Part part) const;
    DateField *date(Part part) const;
    // The date of a date part: invalid when the box is empty or, for an
    // optional date, unticked; setting an invalid date empties and unticks it.
    QDate dateValue(Part part) const;
    void setDateValue(Part part, const QDate &value);
    // Leaves every pick list without a choice and every date without a date:
    // nothing stands in a box that the user did not choose.
    void clearChoices();
    // The dictionary section that fills a pick list (empty when none).
    QString section(Part part) const;

    // Every input control (pick button and person number excepted), for
    // locking and unlocking them together.
    QList<QWidget *> inputs() const;

Q_SIGNALS:
    // The pick button beside the name (header style).
    void pickRequested();

private:
    struct Entry
    {
        Part part;
        QWidget *control = nullptr;
        QLabel *label = nullptr;
        QCheckBox *check = nullptr;
        Kind kind = Kind::Text;
        QString section;
    };
    const Entry *entry(Part part) const;

    Style m_style;
    QList<Entry> m_entries;
};
