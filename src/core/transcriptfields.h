#pragma once

#include "core/transcript.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <variant>

// The one table of a transcript's fields: for each its thxx column, its
// element in the XML record (and the .BL file), its key in the JSON record,
// its report variable (the [name] of a particulars item), its Word template
// placeholders, and where its value lives in a Transcript.
namespace TranscriptFields {

enum class Kind {
    Text,         // QString
    Date,         // QDate, stored as a date
    OptionalDate, // std::optional<QDate>, none = NULL
    DateTime,     // QDateTime
    Body,         // QStringList of paragraphs, stored as lines joined by CR LF
    Flag,         // bool, stored as 0/1
};

using ValueRef = std::variant<QString *, QDate *, std::optional<QDate> *, QDateTime *, QStringList *, bool *>;

// A Word template placeholder filled from the field.
struct Placeholder
{
    Placeholder(const QString &n, int blanks, const QString &f = {}) : name(n), filler(blanks), format(f) {}

    QString name;   // "#THDX_XM"
    int filler = 0; // blanks put in when the value is blank; -1: the placeholder is left as typed
    QString format; // a date or time format; empty: the value as it is (or composed by the filler)
};

struct Field
{
    Kind kind;
    QString column;   // thxx column, lower case
    QString element;  // XML record element; empty when the field is not exchanged
    QString jsonKey;  // JSON record key; empty when the field is not exchanged
    QString variable; // report variable, lower case; empty when the report has none
    QList<Placeholder> placeholders;
    ValueRef (*ref)(Transcript &);

    // The value in a transcript; T must be the type of the field's kind.
    template <typename T> T &value(Transcript &t) const { return *std::get<T *>(ref(t)); }
    template <typename T> const T &value(const Transcript &t) const
    {
        return *std::get<T *>(ref(const_cast<Transcript &>(t)));
    }
};

// Every field once, in the element order of the XML record; the fields that
// are not exchanged come last.
const QList<Field> &all();
// The keys of the JSON record in the order they are written.
const QStringList &jsonKeyOrder();

// Lookups, case-insensitive; nullptr when no field has that name.
const Field *byColumn(QStringView column);
const Field *byElement(QStringView element);
const Field *byJsonKey(QStringView key);

// True for the columns whose text keeps its line breaks: the body, the work
// unit, the work history and the family members.
bool keepsLineBreaks(QStringView column);
// Every text of the transcript (its body included) as it may be stored and
// exchanged: without control characters, and single-line fields without line
// breaks (withoutControlCharacters). A locked body (cipher text) is left as it is.
void cleanTexts(Transcript &t);

// The value of a text column (empty for a column that is no text field), and
// setting it (ignored for such a column).
QString text(const Transcript &t, QStringView column);
void setText(Transcript &t, QStringView column, const QString &value);

} // namespace TranscriptFields
