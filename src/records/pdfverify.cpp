/*
 * Checks the pages of a PDF against the register of issued check codes and words the outcome in
 * Chinese. checkFile reads the pages, and checkPages passes each to checkPage, which asks the
 * given LookUp about the page's code and compares the texts only when the lookup shows the issued
 * one. The resulting PageResult holds all that verdict, brief and describe need, so these touch
 * neither file nor database. The register is reached only through the LookUp, which registerLookUp
 * binds to a database, a secret and a user.
 */
#include "records/pdfverify.h"

#include "printing/checkcode.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PdfVerify {

namespace {

constexpr qsizetype kContextBefore = 6;
constexpr qsizetype kContextLength = 16;

// A piece of text around at, never cutting a character outside the BMP in two.
QString around(const QString &text, qsizetype at)
{
    // At most 6 characters before the difference and 16 in all: at = 10 gives the range 4 to 20.
    // Each end moves outwards by one where it would split a surrogate pair.
    qsizetype from = std::max<qsizetype>(0, at - kContextBefore);
    if (from > 0 && text[from].isLowSurrogate())
        --from;
    qsizetype to = std::min(text.size(), from + kContextLength);
    if (to < text.size() && to > 0 && text[to - 1].isHighSurrogate())
        ++to;
    QString piece = text.mid(from, to - from);
    if (from > 0)
        piece.prepend(u'…');
    if (to < text.size())
        piece.append(u'…');
    return piece;
}

// The row (1-based) of the page text that holds its covered character at.
int rowOf(const QString &pageText, qsizetype at)
{
    // Blanks are not counted, since at is an index into the covered text: in "ab\ncd", at = 2 is
    // the "c" on row 2. When the printed text ends too early, at equals its number of covered
    // characters and the last row is returned.
    int row = 1;
    qsizetype seen = 0;
    for (qsizetype i = 0; i < pageText.size(); ++i) {
        const QChar c = pageText[i];
        if (c == u'\n') {
            // The place after the last character is on the last row.
            if (seen > at || i + 1 == pageText.size())
                break;
            ++row;
        } else if (!c.isSpace()) {
            if (seen == at)
                return row;
            ++seen;
        }
    }
    return row;
}

PageResult checkPage(const PdfText::PdfPage &page, const LookUp &lookUp)
{
    PageResult r;
    r.pdfPage = page.number;
    r.code = page.code;
    r.noText = CheckCode::coveredText(page.text).isEmpty() && page.code.isEmpty();
    if (page.code.isEmpty())
        return r;
    r.lookup = lookUp(page.code);
    // The order of these checks matters. After an error nothing else in the lookup means anything,
    // and without particularsShown the issued text is empty, so comparing would report an
    // untouched page as altered.
    if (!r.lookup.error.isEmpty()) {
        r.verdict = Verdict::LookupFailed;
        return r;
    }
    if (!r.lookup.known) {
        r.verdict = Verdict::Unknown;
        return r;
    }
    if (!r.lookup.particularsShown) {
        r.verdict = Verdict::NotShown;
        return r;
    }
    const qsizetype at = firstDifference(page.text, r.lookup.pageText);
    if (at >= 0) {
        r.verdict = Verdict::Altered;
        r.row = rowOf(page.text, at);
        // One index serves both texts because they are equal up to it. It may be the end of the
        // shorter one, whose piece then shows just its last characters.
        r.printedContext = around(CheckCode::coveredText(page.text), at);
        r.issuedContext = around(CheckCode::coveredText(r.lookup.pageText), at);
        return r;
    }
    // Deleted is tested before Older because current is false for a deleted transcript too.
    r.verdict = !r.lookup.transcriptExists ? Verdict::Deleted : r.lookup.current ? Verdict::Current : Verdict::Older;
    return r;
}

QString whichPage(const Lookup &l)
{
    QString transcript = u"笔录"_s + l.transcriptNo;
    if (!l.title.isEmpty())
        transcript += u"（"_s + l.title + u"）"_s;
    // arg applies to the last literal alone, so a "%1" inside a title stays as it is. verdict
    // relies on the same for the page texts it quotes.
    return transcript + u"第%1版第%2页"_s.arg(l.version).arg(l.page);
}

} // namespace

qsizetype firstDifference(const QString &printed, const QString &issued)
{
    const QString a = CheckCode::coveredText(printed), b = CheckCode::coveredText(issued);
    // With both ends given, mismatch stops at the end of the shorter text: "abc" against "abcd"
    // gives 3, not -1.
    const auto [ia, ib] = std::mismatch(a.cbegin(), a.cend(), b.cbegin(), b.cend());
    if (ia == a.cend() && ib == b.cend())
        return -1;
    qsizetype at = ia - a.cbegin();
    if (at > 0 && a[at - 1].isHighSurrogate()) // the pair differs in its second half
        --at;
    return at;
}

QList<PageResult> checkPages(const QList<PdfText::PdfPage> &pages, const LookUp &lookUp)
{
    QList<PageResult> out;
    out.reserve(pages.size());
    for (const PdfText::PdfPage &page : pages)
        out.append(checkPage(page, lookUp));
    return out;
}

LookUp registerLookUp(const QSqlDatabase &db, const QByteArray &secret, const QString &userNo)
{
    // Captured by value, because the function may be called after the arguments are gone. The
    // copied QSqlDatabase still refers to the same connection, so calls belong on that
    // connection's thread.
    return [db, secret, userNo](const QString &code) { return CodeVerify::lookUp(db, secret, code, userNo); };
}

bool FileResult::allCurrent() const
{
    // all_of is true for an empty list, so a file without pages has to be ruled out separately.
    return error.isEmpty() && !pages.isEmpty() &&
           std::all_of(pages.cbegin(), pages.cend(), [](const PageResult &p) { return p.verdict == Verdict::Current; });
}

FileResult checkFile(const QString &fileName, const LookUp &lookUp)
{
    FileResult r;
    QList<PdfText::PdfPage> pages;
    if (!PdfText::readPages(fileName, &pages, &r.error))
        return r;
    r.pages = checkPages(pages, lookUp);
    return r;
}

QString verdict(const PageResult &p)
{
    const QString code = CheckCode::printed(p.code);
    const Lookup &l = p.lookup;
    switch (p.verdict) {
    case Verdict::NoCode:
        return p.noText ? u"页面上没有可以读取的文字（如扫描件），请输入页脚的校验码校验。"_s : u"页面上没有校验码。"_s;
    case Verdict::Unknown:
        return u"校验码"_s + code + u"未知：不是本单位打印的笔录页，或校验码已被改动。"_s;
    case Verdict::LookupFailed:
        return u"无法查询校验码"_s + code + u"："_s + l.error;
    case Verdict::NotShown:
        return u"校验码"_s + code + (l.current ? u"有效，是当前版本"_s : u"有效，但不是当前版本"_s) +
               u"；只有笔录的制作人和管理员可以比对页面文字。"_s;
    case Verdict::Altered:
        return u"页面文字已被改动（校验码"_s + code + u"，"_s + whichPage(l) +
               u"）：第%1行起不同，打印件为“"_s.arg(p.row) + p.printedContext + u"”，原文为“"_s + p.issuedContext +
               u"”。"_s;
    case Verdict::Deleted:
        return u"与"_s + whichPage(l) + u"相符，但该笔录已被删除。"_s;
    case Verdict::Older:
        return u"与"_s + whichPage(l) + u"相符，但这是旧版本，该笔录现为第%1版。"_s.arg(l.currentVersion);
    case Verdict::Current:
        return u"与"_s + whichPage(l) + u"相符，是当前版本。"_s;
    }
    // Reached only for a value outside the enum; each verdict returns above.
    return {};
}

QString brief(const PageResult &p)
{
    const Lookup &l = p.lookup;
    switch (p.verdict) {
    case Verdict::NoCode:
        return p.noText ? u"没有可读取的文字"_s : u"没有校验码"_s;
    case Verdict::Unknown:
        return u"未知的校验码"_s;
    case Verdict::LookupFailed:
        return u"无法查询"_s;
    case Verdict::NotShown:
        return l.current ? u"有效，当前版本"_s : u"有效，旧版本"_s;
    case Verdict::Altered:
        return u"页面文字已被改动"_s;
    case Verdict::Deleted:
        return u"相符，笔录已删除"_s;
    case Verdict::Older:
        return u"相符，旧版本（现为第%1版）"_s.arg(l.currentVersion);
    case Verdict::Current:
        return u"相符，当前版本"_s;
    }
    return {};
}

QString describe(const PageResult &p)
{
    return u"第%1页："_s.arg(p.pdfPage) + verdict(p);
}

QString describe(const FileResult &file)
{
    if (!file.error.isEmpty())
        return file.error;
    QStringList lines;
    for (const PageResult &p : file.pages)
        lines << describe(p);
    return lines.join(u'\n');
}

} // namespace PdfVerify
