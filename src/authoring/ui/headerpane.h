#pragma once

#include "authoring/subjectrecord.h"
#include "core/transcript.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class DateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class QToolButton;
class PersonFields;
class Session;

// The left pane of the transcript editor: the particulars of the talk and of
// the person talked to. Every box carries the control name of the form
// (cmbbllb, edtAJMC, dtKSSJ, edtXM, edtSFZH, ...) and knows the thxx column it
// is stored in.
class HeaderPane : public QWidget
{
    Q_OBJECT
public:
    explicit HeaderPane(Session &session, QWidget *parent = nullptr);

    enum class Kind { Text, List, Combo, Memo };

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
    QComboBox *kindBox() const;       // the transcript kind (thlb)
    QComboBox *talkTypeBox() const;   // the talk type (thlx)
    QComboBox *personTypeBox() const; // the type of the person talked to (rylx)
    QComboBox *placeBox() const;      // the place of the talk (thdd)
    QLineEdit *idCardEdit() const;    // the person's identity card number (thdx_sfzm)

    // A box by its column (thlb, ajmc, thdx_sfzm, ...) or control name, for
    // the column-driven code (focus, the tests); nullptr when there is none.
    QWidget *control(const QString &nameOrColumn) const;
    QString text(const QString &column) const;
    void setText(const QString &column, const QString &value);

    // Relabels the header for a transcript kind.
    void relabel(const QString &kind);
    void setStartNow();
    void setEndNow();
    void setTimes(const QDateTime &start, const QDateTime &end);
    QDateTime startTime() const;
    QDateTime endTime() const;
    void setCountEditable(bool on);
    bool countEditable() const;
    // Focuses the box of a column and scrolls the pane to show it.
    void focusField(const QString &column);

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
    struct Field
    {
        QString column;
        QString name;
        Kind kind;
        QWidget *widget;
        QString section; // dictionary section, empty when none
    };

    QWidget *buildTalkGroup();
    QWidget *buildSubjectGroup();
    QWidget *addField(class QGridLayout *grid, int row, const QString &label, const QString &column,
                      const QString &name, Kind kind, int maxLength, const QString &hint, const QString &section = {});
    void fillLists();
    void setValue(const Field &f, const QString &value);
    QString value(const Field &f) const;
    void interviewerChanged(const QString &nameColumn);
    void updateAge();
    // A box of the field table by its control name, of the type the table
    // gives it (asserted; nullptr when missing or of another type).
    template <typename T> T *box(const QString &name) const;
    // A caption by its name (asserted; nullptr when missing).
    QLabel *caption(const QString &name) const;
    DateField *optionalDate(const QString &name) const;
    QCheckBox *optionalCheck(const QString &name) const;
    void setOptionalDate(const QString &name, const std::optional<QDate> &d);
    // A box announced by its caption: the label's text without blanks and
    // colon, between a prefix and a suffix; the prefix label names whose box
    // it is (the interviewer's certificate number, unit and post).
    void nameBox(QWidget *box, QLabel *label, QLabel *owner = nullptr, const QString &before = {},
                 const QString &after = {});
    // Gives every box its name again (the kind of the transcript relabels them).
    void renameBoxes();

    Session &m_session;
    QList<Field> m_fields;
    QHash<QString, int> m_byColumn;
    QHash<QString, int> m_byName;
    QHash<QString, QLabel *> m_labels;
    struct NamedBox
    {
        QWidget *box;
        QLabel *label;
        QLabel *owner;
        QString before, after;
    };
    QList<NamedBox> m_named;
    DateField *m_startDate;
    QTimeEdit *m_startTime;
    DateField *m_endDate;
    QTimeEdit *m_endTime;
    PersonFields *m_person = nullptr;
    class QScrollArea *m_scroll = nullptr;
    DateField *m_birth;
    QMap<QString, QPair<DateField *, QCheckBox *>> m_optional;
    QLineEdit *m_count;
    bool m_filling = false;
};
