#pragma once

#include "core/messages.h"

#include <QDate>
#include <QString>

// The checks that a transcript must pass before it is stored, in their order.
namespace SaveCheck {

enum class Field { None, TranscriptName, SubjectName, IdCard };

struct Input
{
    QString transcriptName;
    QString subjectName;
    QString idCardNo;
    QString sex;
    QDate birthDate;
    bool idCardCheck = false;
    QDate today;
};

struct Result
{
    Field field = Field::None;
    QString message;          // the text to show
    bool tableEntry1 = false; // shown as entry 1 of the message table with message as its %s
    bool plain = false;       // the identity-card check's own message (program title as caption)
    MsgIcon icon = MsgIcon::Information;
    bool ok() const { return field == Field::None; }
};

Result check(const Input &input);

} // namespace SaveCheck
