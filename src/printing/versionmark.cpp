/*
 * Places a text line under whatever a page's foot holds, measuring each page by itself since their
 * feet may differ.
 */
#include "printing/versionmark.h"

#include "printing/pagecompose.h"
#include "printing/printstyle.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VersionMark {

QString itemName()
{
    return u"version_mark"_s;
}

Printing::FontSpec footLineFont()
{
    return Printing::FontSpec{u"宋体"_s, 10.5, false};
}

double footLineTop(const Printing::Page &page, const QString &except)
{
    // With nothing in the foot the line starts 15 below the ruled area; an item ending 20 below it
    // moves the line to 24.
    double top = kRuledPageHeight + 15;
    for (const Printing::TextItem &t : page.texts) {
        if (t.rect.top() >= kRuledPageHeight && (except.isEmpty() || t.name != except))
            top = std::max(top, t.rect.bottom() + 4);
    }
    return top;
}

QString text(int version, const QDateTime &when)
{
    // The date stays last: isKeptVersionPrint() builds this text with a null date, which adds
    // nothing, and matches it as a prefix.
    return u"历史版本 第%1版 "_s.arg(version) + when.toString(u"yyyy-MM-dd HH:mm"_s);
}

void addToPages(Printing::PageModel &model, const QString &mark)
{
    if (mark.isEmpty())
        return;
    const Printing::FontSpec font = footLineFont();
    const double height = PageCompose::textHeight(font.points);
    for (Printing::Page &page : model.pages) {
        page.texts.append({itemName(), QRectF(0, footLineTop(page), model.pageWidth, height), mark, font,
                           Printing::Align::Left, true});
    }
}

} // namespace VersionMark
