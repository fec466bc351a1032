#include "copycommands.h"
#include "output.h"

#include "core/databasecopy.h"
#include "core/passwordhash.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using CliOutput::err;
// "[#####.....]  42% thxx 4200/10000", redrawn in place.
void drawBar(const DatabaseCopy::Progress &p)
{
    constexpr int kWidth = 30;
    const int filled = p.rowsTotal > 0 ? int(p.rowsDone * kWidth / p.rowsTotal) : kWidth;
    const int percent = p.rowsTotal > 0 ? int(p.rowsDone * 100 / p.rowsTotal) : 100;
    const QString bar = u"\r["_s + QString(filled, u'#') + QString(kWidth - filled, u'.') + u"] "_s +
                        QString::number(percent).rightJustified(3) + u"% "_s + p.table + u' ' +
                        QString::number(p.rowsDone) + u'/' + QString::number(p.rowsTotal);
    std::fputs(bar.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

int copyDatabase(const QString &from, const QString &to)
{
    DatabaseSettings source;
    DatabaseSettings target;
    QString why;
    if (from.isEmpty() || to.isEmpty()) {
        err(u"usage: qindral-cli db-copy --from sqlite:PATH|postgresql://... --to sqlite:PATH|postgresql://..."_s);
        return 2;
    }
    if (!DatabaseSettings::fromText(from, &source, &why) || !DatabaseSettings::fromText(to, &target, &why)) {
        err(why);
        return 2;
    }
    // A target that is made new gets the shipped administrator password; the
    // copied accounts replace it.
    const DatabaseCopy::Result r = DatabaseCopy::copy(source, target, initialPassword(QString()), drawBar);
    std::fputs("\n", stderr);
    if (!r.ok) {
        err(u"db-copy failed: "_s + r.error);
        return 1;
    }
    for (const DatabaseCopy::TableCount &c : r.counts)
        std::printf("%s %lld %lld\n", qUtf8Printable(c.table), c.source, c.target);
    std::printf("copied %s -> %s: counts checked\n", qUtf8Printable(source.displayName()),
                qUtf8Printable(target.displayName()));
    return 0;
}
