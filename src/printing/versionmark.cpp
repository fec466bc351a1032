#include "printing/versionmark.h"

#include "printing/pagecompose.h"
#include "printing/printstyle.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VersionMark {

namespace {

constexpr double kMarkPoints = 10.5; // 五号

bool inFoot(const Printing::TextItem &t)
{
    return t.rect.top() >= kRuledPageHeight;
}

} // namespace

QString text(int version, const QDateTime &when)
{
    return u"历史版本 第%1版 "_s.arg(version) + when.toString(u"yyyy-MM-dd HH:mm"_s);
}

void addToPages(Printing::PageModel &model, const QString &mark)
{
    if (mark.isEmpty())
        return;
    const double height = PageCompose::textHeight(kMarkPoints);
    for (Printing::Page &page : model.pages) {
        // Under the lowest item of the foot; under the ruled lines when the foot is empty.
        double top = kRuledPageHeight + 15;
        for (const Printing::TextItem &t : page.texts) {
            if (inFoot(t))
                top = std::max(top, t.rect.bottom() + 4);
        }
        page.texts.append({u"version_mark"_s, QRectF(0, top, model.pageWidth, height), mark,
                           Printing::FontSpec{u"宋体"_s, kMarkPoints, false}, Printing::Align::Left, true});
    }
}

} // namespace VersionMark
