#include "authoring/chinesesizes.h"

#include <array>
#include <utility>

namespace ChineseSizes {

namespace {
const std::array<std::pair<const char16_t *, int>, 12> kSizes{{
    {u"小五", 10},
    {u"五号", 11},
    {u"小四", 12},
    {u"四号", 14},
    {u"小三", 15},
    {u"三号", 16},
    {u"小二", 18},
    {u"二号", 22},
    {u"小一", 24},
    {u"一号", 26},
    {u"小初", 36},
    {u"初号", 42},
}};
}

QStringList names()
{
    QStringList out;
    for (const auto &s : kSizes)
        out << QString::fromUtf16(s.first);
    return out;
}

int points(const QString &name)
{
    const QString t = name.trimmed();
    for (const auto &s : kSizes)
        if (t == QString::fromUtf16(s.first))
            return s.second;
    return 16;
}

} // namespace ChineseSizes
