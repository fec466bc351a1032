#include "printing/bodyend.h"

#include <algorithm>

namespace PageCompose {

namespace {

using LineBreak::Line;
using LineBreak::LineKind;

int capacityOf(const LinesPerPage &capacity, int page)
{
    return page == 0 ? capacity.firstPage : capacity.laterPage;
}

// Where n lines laid from the first page on end: the page of the last one and
// the rows it takes there (a full page stays the page it fills).
struct End
{
    int page = 0;
    int used = 0;
};

End endAfter(int lines, const LinesPerPage &capacity)
{
    if (lines <= capacity.firstPage)
        return {0, lines};
    const int rest = lines - capacity.firstPage;
    const int full = (rest - 1) / capacity.laterPage;
    return {1 + full, rest - full * capacity.laterPage};
}

Line emptyLine()
{
    return Line{QString(), {}, false, false, LineKind::Blank};
}

Line markLine()
{
    return Line{closingMark(), {}, false, false, LineKind::Text};
}

// The signatures of the content after the text: kept whole on the page of the
// text's end, or carried to the next page with the text's last two lines.
// False when they are more than a page holds.
bool placeContentSignatures(QList<Line> &text, const QList<Line> &signatures, const LinesPerPage &capacity, bool atFoot,
                            bool closeWithMark)
{
    const int count = int(signatures.size());
    End end = endAfter(int(text.size()), capacity);
    int left = capacityOf(capacity, end.page) - end.used;
    if (left < count) {
        const int carried = std::min(2, end.used);
        if (carried + count > capacity.laterPage)
            return false;
        // Empty rows to the foot of the page, before the carried lines.
        const int pad = capacityOf(capacity, end.page) - end.used + carried;
        for (int i = 0; i < pad; ++i)
            text.insert(text.size() - carried, emptyLine());
        end = {end.page + 1, carried};
        left = capacity.laterPage - carried;
    }
    const int blanks = atFoot ? left - count : 0;
    for (int i = 0; i < blanks; ++i)
        text.append(i == 0 && closeWithMark ? markLine() : emptyLine());
    text += signatures;
    return true;
}

} // namespace

QString closingMark()
{
    return QStringLiteral("（以下空白）");
}

void arrangeBodyEnd(QList<Line> &content, const LinesPerPage &capacity, SignaturePlace signatures,
                    int footSignatureRows, bool closeWithMark)
{
    // The breaker's end: the signature lines, and the blank lines it put
    // before them; both are placed again here.
    qsizetype textEnd = content.size();
    while (textEnd > 0 && content[textEnd - 1].kind == LineKind::Signature)
        --textEnd;
    const QList<Line> signatureLines = content.mid(textEnd);
    while (textEnd > 0 && content[textEnd - 1].kind == LineKind::Blank)
        --textEnd;
    QList<Line> text = content.mid(0, textEnd);

    const bool lastPage = signatures == SignaturePlace::LastPageFoot;
    if (!signatureLines.isEmpty() && (lastPage || signatures == SignaturePlace::AfterContent)) {
        if (placeContentSignatures(text, signatureLines, capacity, lastPage, closeWithMark))
            content = text;
        return;
    }
    if (footSignatureRows > 0 && closeWithMark && !text.isEmpty()) {
        const End end = endAfter(int(text.size()), capacity);
        if (end.used < capacityOf(capacity, end.page))
            content.insert(textEnd, markLine());
    }
}

} // namespace PageCompose
