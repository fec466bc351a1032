#include "records/recordfields.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace RecordFields {

namespace {

const QString kTimeFormat = u"yyyy-MM-dd HH:mm:ss"_s;
const QString kDateFormat = u"yyyy-MM-dd"_s;

QDateTime parseTime(const QString &text)
{
    for (const QString &format : {kTimeFormat, u"yyyy-MM-dd HH:mm"_s, kDateFormat}) {
        const QDateTime t = QDateTime::fromString(text, format);
        if (t.isValid())
            return t;
    }
    return {};
}

bool refuse(const TranscriptFields::Field &field, const QString &text, QString *error)
{
    if (error)
        *error = u"%1 的日期“%2”无效"_s.arg(field.element, text.left(40));
    return false;
}

} // namespace

bool isExchanged(const TranscriptFields::Field &field)
{
    return !field.element.isEmpty();
}

QString value(const TranscriptFields::Field &f, const Transcript &t)
{
    using TranscriptFields::Kind;
    switch (f.kind) {
    case Kind::Text: {
        const QString &v = f.value<QString>(t);
        return v.trimmed().isEmpty() ? QString() : v;
    }
    case Kind::Date: {
        const QDate &d = f.value<QDate>(t);
        return d.isValid() ? d.toString(kDateFormat) : QString();
    }
    case Kind::OptionalDate: {
        const std::optional<QDate> &d = f.value<std::optional<QDate>>(t);
        return d && d->isValid() ? d->toString(kDateFormat) : QString();
    }
    case Kind::DateTime: {
        const QDateTime &d = f.value<QDateTime>(t);
        return d.isValid() ? d.toString(kTimeFormat) : QString();
    }
    case Kind::Body:
        return t.storedBody();
    case Kind::Flag:
        return f.value<bool>(t) ? u"1"_s : u"0"_s;
    }
    return {};
}

bool setValue(const TranscriptFields::Field &f, Transcript &t, const QString &text, QString *error)
{
    using TranscriptFields::Kind;
    const QString trimmed = text.trimmed();
    switch (f.kind) {
    case Kind::Text:
        f.value<QString>(t) = text;
        return true;
    case Kind::Date:
    case Kind::OptionalDate: {
        QDate d;
        if (!trimmed.isEmpty()) {
            d = parseTime(trimmed).date();
            if (!d.isValid())
                return refuse(f, text, error);
        }
        if (f.kind == Kind::Date)
            f.value<QDate>(t) = d;
        else
            f.value<std::optional<QDate>>(t) = d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        return true;
    }
    case Kind::DateTime: {
        QDateTime d;
        if (!trimmed.isEmpty()) {
            d = parseTime(trimmed);
            if (!d.isValid())
                return refuse(f, text, error);
        }
        f.value<QDateTime>(t) = d;
        return true;
    }
    case Kind::Body:
        t.enciphered = false;
        t.setStoredBody(text);
        return true;
    case Kind::Flag:
        f.value<bool>(t) = trimmed == u"1"_s;
        return true;
    }
    return true;
}

} // namespace RecordFields
