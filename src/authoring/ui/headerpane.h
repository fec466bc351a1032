#pragma once

#include "authoring/savecheck.h"
#include "authoring/subjectrecord.h"
#include "core/transcript.h"
#include "core/transcriptfields.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <array>
#include <optional>
#include <variant>

class QCheckBox;
class QComboBox;
class DateField;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTimeEdit;
class QToolButton;
class PersonFields;
class Session;

// The left pane of the transcript editor: the particulars of the talk and of
// the person talked to. Every box carries the control name of the form
// (cmbbllb, edtAJMC, dtKSSJ, edtXM, edtSFZH, ...); the pane's one field table
// knows the transcript field each box shows.
class HeaderPane : public QWidget
{
    Q_OBJECT
public:
    explicit HeaderPane(Session &session, QWidget *parent = nullptr);

    // Fills the pick lists from the dictionaries and applies the defaults of a
    // new transcript (kind and types); times are set to now; the particulars
    // of the person start without a choice and the birth date empty.
    void fillForNewTranscript();
    // Shows a stored transcript's header (load). withTimes: take the stored
    // times, else now.
    void showTranscript(const Transcript &transcript, bool withTimes);
    // The header as a transcript without body (texts trimmed, or as typed for
    // the recovery copy; dates, optional dates).
    enum class Texts { Trimmed, AsTyped };
    Transcript transcript(Texts texts = Texts::Trimmed) const;
    // Shows a person of the register (subject lookup): only the values that
    // are not NULL replace the boxes; the optional dates are set or unchecked.
    void showPerson(const SubjectRecord::Found &person);

    // The boxes the editor works with directly.
    QComboBox *kindBox() const { return m_kind; }             // the transcript kind (thlb)
    QComboBox *talkTypeBox() const { return m_talkType; }     // the talk type (thlx)
    QComboBox *personTypeBox() const { return m_personType; } // the type of the person talked to (rylx)
    QComboBox *placeBox() const { return m_place; }           // the place of the talk (thdd)
    QLineEdit *idCardEdit() const { return m_idCard; }        // the person's identity card number (thdx_sfzm)

    // The transcript kind and the talk type as shown.
    QString kind() const;
    QString talkType() const;
    // The transcript's name (ajmc) and the how-many-th talk (thcs), as given.
    void setTitle(const QString &title);
    void setCount(const QString &count);

    // Relabels the header for a transcript kind.
    void relabel(const QString &kind);
    void setStartNow();
    void setEndNow();
    void setTimes(const QDateTime &start, const QDateTime &end);
    QDateTime startTime() const;
    QDateTime endTime() const;
    void setCountEditable(bool on);
    bool countEditable() const;
    // Focuses the box a failed save check names and scrolls the pane to show it.
    void focusField(SaveCheck::Field field);

Q_SIGNALS:
    void kindChosen(const QString &kind); // the user changed the transcript kind
    void talkTypeChosen(const QString &type);
    void idCardEdited(const QString &text);
    void pickPersonRequested();
    void timeCaptionClicked();
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A box of the field table: a line, a pick list (editable or not) or a
    // memo; the type is the widget's own, so no box is ever cast.
    using Box = std::variant<QLineEdit *, QComboBox *, QPlainTextEdit *>;
    struct Field
    {
        const TranscriptFields::Field *stored; // the text field of a transcript the box shows
        Box box;
        QString section; // dictionary section of a pick list, empty when none
    };
    // The captions the kind of the transcript relabels, and the two time
    // captions that start the talk timer.
    struct Captions
    {
        QLabel *count = nullptr;
        QLabel *countUnit = nullptr;
        QLabel *talkType = nullptr;
        QLabel *startTime = nullptr;
        QLabel *endTime = nullptr;
        QLabel *place = nullptr;
        QLabel *interviewer = nullptr;
        QLabel *secondInterviewer = nullptr;
    };
    // The boxes of an interviewer or of the recorder: a remembered name
    // brings the other three.
    struct Official
    {
        QComboBox *name = nullptr;
        QLineEdit *certificate = nullptr;
        QLineEdit *unit = nullptr;
        QLineEdit *post = nullptr;
    };

    QWidget *buildTalkGroup();
    void addCountRow(QWidget *box, QGridLayout *grid, int r);
    QLabel *addTimeRow(QWidget *box, QGridLayout *grid, int &r, const QString &label, const QString &caption,
                       const QString &captionName, DateField **d, const QString &dn, QTimeEdit **t, const QString &tn);
    std::array<QLabel *, 3> addOfficials(QGridLayout *grid, int &r);
    QWidget *buildSubjectGroup();
    std::optional<Box> addSubjectBox(QWidget *w, QLabel *label, const QString &column, const QString &section);
    void connectSubjectDates();
    // A row of the talk group: its caption (none when label is empty) and
    // its box, entered in the field table under the column; the caption.
    QLabel *addRow(QGridLayout *grid, int row, const QString &label, const QString &column, Box box,
                   const QString &hint, const QString &section = {});
    QLineEdit *addLine(QGridLayout *grid, int row, const QString &label, const QString &column, const QString &name,
                       int maxLength, const QString &hint, QLabel **caption = nullptr);
    QComboBox *addList(QGridLayout *grid, int row, const QString &label, const QString &column, const QString &name,
                       bool editable, int maxLength, const QString &hint, const QString &section,
                       QLabel **caption = nullptr);
    void addField(const QString &column, Box box, const QString &section);
    void fillLists();
    static void setValue(const Box &box, const QString &value);
    static QString value(const Box &box);
    // The field of a column of the table; nullptr when the pane shows none.
    const Field *field(QStringView column) const;
    void setColumnText(QStringView column, const QString &value);
    void interviewerChanged(const Official &official);
    void updateAge();
    void setOptionalDate(DateField *date, QCheckBox *known, const std::optional<QDate> &d);
    static std::optional<QDate> optionalDate(const DateField *date, const QCheckBox *known);
    // A box announced by its caption: the label's text without blanks and
    // colon, between a prefix and a suffix; the prefix label names whose box
    // it is (the interviewer's certificate number, unit and post).
    void nameBox(QWidget *box, QLabel *label, QLabel *owner = nullptr, const QString &before = {},
                 const QString &after = {});
    // Gives every box its name again (the kind of the transcript relabels them).
    void renameBoxes();

    Session &m_session;
    QList<Field> m_fields;
    Captions m_captions;
    std::array<Official, 3> m_officials; // first and second interviewer, recorder
    struct NamedBox
    {
        QWidget *box;
        QLabel *label;
        QLabel *owner;
        QString before, after;
    };
    QList<NamedBox> m_named;
    QComboBox *m_kind = nullptr;
    QComboBox *m_talkType = nullptr;
    QComboBox *m_personType = nullptr;
    QComboBox *m_place = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_count = nullptr;
    QLineEdit *m_subjectName = nullptr;
    QLineEdit *m_idCard = nullptr;
    QLineEdit *m_age = nullptr;
    QPlainTextEdit *m_career = nullptr; // Enter breaks its lines
    QPlainTextEdit *m_family = nullptr;
    DateField *m_startDate = nullptr;
    QTimeEdit *m_startTime = nullptr;
    DateField *m_endDate = nullptr;
    QTimeEdit *m_endTime = nullptr;
    PersonFields *m_person = nullptr;
    QScrollArea *m_scroll = nullptr;
    DateField *m_birth = nullptr;
    DateField *m_partyDate = nullptr;
    QCheckBox *m_partyKnown = nullptr;
    DateField *m_workDate = nullptr;
    QCheckBox *m_workKnown = nullptr;
    bool m_filling = false;
};
