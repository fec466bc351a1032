#pragma once

#include "core/session.h"
#include "subjects/persons.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

// Filling a document template with a person's and the unit's particulars, and
// the names proposed for a document made from a template.
namespace DocumentFill {

struct Context
{
    UnitInfo unit;
    QString secondUnitName; // "dwmc1" of "单位名称设置" in the print style
    QDate today;
};

// The find/replace pairs in the order they are applied. person is nullptr when
// the person was not found: every person placeholder then gets its filler and
// the birth date placeholders are "#CSRQ" and "#CSNY". A blank second unit name
// leaves "#DW1" in the document as typed (it is shielded from "#DW").
QList<std::pair<QString, QString>> replacements(const PersonRecord *person, const Context &context);
// "#GRQK": the person's statement about himself.
QString personalStatement(const PersonRecord &person);

// The second unit name of the print style in the program folder (sys/dysz.ini).
QString secondUnitName(const QString &programFolder);

// The document name proposed for a template: its file name with every "C",
// "F", "S" (upper case) and digit removed.
QString proposedDocumentName(const QString &templateName);
// The file name proposed by "save as": the proposed name without extension,
// the time as yyyyMMddHHmmss, and the extension given (".docx").
QString proposedFileName(const QString &templateName, const QDateTime &now, const QString &extension);

// Fills the .docx template and writes it to outPath; answers the error text,
// empty on success.
QString fillTemplate(const QString &docxTemplate, const QList<std::pair<QString, QString>> &replacements,
                     const QString &outPath);

} // namespace DocumentFill
