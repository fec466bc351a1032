/*
 * Gives the pages of a composed model their check code lines and later registers the codes that
 * were issued. stamp() decides whether codes are due and obtains the secret, then addToPages()
 * computes each code and places its line. The CodedPages it returns carries the codes and covered
 * texts on to record(), which writes them to the database. Page furniture and any version mark
 * must already be in the model when stamp() runs, because the line is positioned from the items it
 * finds there.
 */
#include "printing/pagecodes.h"

#include "core/sqlhelpers.h"
#include "printing/checkcode.h"
#include "printing/pagecompose.h"
#include "printing/pagetext.h"
#include "printing/printstyle.h"
#include "printing/versionmark.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PageCodes {

namespace {

// Under the lowest item of the foot, flush right; a version mark in that row
// keeps the part on the left.
void placeLine(Printing::Page &page, double pageWidth, const QString &line)
{
    const Printing::FontSpec font = VersionMark::footLineFont();
    const double height = PageCompose::textHeight(font.points);
    const double width = PageCompose::textWidth(line, font.points) + 4;
    double top = VersionMark::footLineTop(page, VersionMark::itemName());
    for (Printing::TextItem &t : page.texts) {
        if (t.name == VersionMark::itemName()) {
            top = t.rect.top();
            // The left edge stays put and only the width shrinks: on a 604 unit page with a 200
            // unit code line, a mark starting at 0 ends at 396, 8 units short of the code.
            t.rect.setWidth(std::max(0.0, pageWidth - width - 8));
        }
    }
    page.texts.append({PageText::checkCodeItemName(), QRectF(pageWidth - width, top, width, height), line, font,
                       Printing::Align::Right, true});
}

} // namespace

QList<PageCode> addToPages(Printing::PageModel &model, const QByteArray &secret, const QString &transcriptNo,
                           int version)
{
    QList<PageCode> codes;
    if (secret.isEmpty())
        return codes;
    for (qsizetype i = 0; i < model.pages.size(); ++i) {
        Printing::Page &page = model.pages[i];
        PageCode c;
        c.page = int(i + 1);
        // Kept beside the code so that record() stores exactly the text the code was computed
        // from.
        c.text = PageText::pageText(page);
        c.code = CheckCode::code(secret, transcriptNo, version, c.page, c.text);
        placeLine(page, model.pageWidth, PageText::checkCodeCaption(c.code));
        codes.append(c);
    }
    return codes;
}

CodedPages stamp(Printing::PageModel &model, bool styleWantsCodes, const QString &programFolder,
                 const QString &transcriptId, const QString &transcriptNo, int version)
{
    CodedPages coded;
    // An id of blanks counts as none, and versions start at 1; the result then has neither pages
    // nor error.
    if (!styleWantsCodes || transcriptId.trimmed().isEmpty() || version <= 0)
        return coded;
    const std::optional<QByteArray> secret = CheckCode::installationSecret(programFolder, &coded.error);
    if (!secret) {
        coded.error = u"无法生成校验码："_s + coded.error;
        return coded;
    }
    coded.transcriptId = transcriptId.trimmed();
    // The trimmed number goes into the code and into the register, so the two agree.
    coded.transcriptNo = transcriptNo.trimmed();
    coded.version = version;
    coded.pages = addToPages(model, *secret, coded.transcriptNo, version);
    return coded;
}

bool record(const QSqlDatabase &db, const CodedPages &coded, int from, int to, const QString &userNo,
            const QDateTime &when, QString *error)
{
    // A print without codes succeeds without touching the database.
    if (coded.pages.isEmpty())
        return true;
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    for (const PageCode &p : coded.pages) {
        // Both bounds are inclusive and 1-based: from 2 to 3 of four pages registers pages 2 and
        // 3.
        if (p.page < from || p.page > to)
            continue;
        QSqlQuery known(tx.database());
        if (!Db::run(known, u"select id from thxx_jym where jym=?"_s, {p.code}, error))
            return false;
        // The lookup is by code alone, so a reprint keeps the time and user of the first issue.
        if (known.next())
            continue;
        if (!Db::exec(tx.database(),
                      u"insert into thxx_jym(jym,thxx_id,AJBH,bbh,ym,ymnr,qfsj,qfyh) values(?,?,?,?,?,?,?,?)"_s,
                      {p.code, coded.transcriptId.toLongLong(), coded.transcriptNo, coded.version, p.page, p.text,
                       Db::toDbDateTime(when), userNo},
                      error))
            return false;
    }
    return tx.commit(error);
}

} // namespace PageCodes
