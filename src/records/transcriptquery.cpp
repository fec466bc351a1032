#include "records/transcriptquery.h"

#include "core/database.h"
#include "core/dateformats.h"
#include "core/sqldialect.h"

#include <QSqlQuery>

namespace {

const QString kAll = QStringLiteral("全部");

QString dayText(const QDate &d)
{
    return d.toString(DateFormats::date());
}

QString filterKey(const SqlFilter &f, int pageSize)
{
    QString key = f.where + u'|' + QString::number(pageSize);
    for (const QVariant &v : f.values)
        key += u'|' + v.toString();
    return key;
}

} // namespace

SqlFilter buildTranscriptFilter(const TranscriptSearch &s, FilterError *error)
{
    if (error)
        *error = FilterError::None;
    SqlFilter f;
    f.where = QStringLiteral("cuserno=?");
    f.values << s.userNo;
    if (!s.kind.isEmpty() && s.kind != kAll) {
        f.where += QStringLiteral(" and thlb=?");
        f.values << s.kind;
    }
    // The dates come before the texts: SQLite tests the conditions in the order
    // written, and comparing a date costs less than looking for a text in it.
    if (s.useStart && !s.useEnd) {
        f.where += QStringLiteral(" and THKSSJ>=?");
        f.values << dayText(s.start);
    } else if (!s.useStart && s.useEnd) {
        f.where += QStringLiteral(" and THKSSJ<?");
        f.values << dayText(s.end.addDays(1));
    } else if (s.useStart && s.useEnd) {
        if (s.end < s.start) {
            if (error)
                *error = FilterError::EndBeforeStart;
            return {};
        }
        // The same day: talks that began that day; a range: talks that ended in it.
        const QString column = s.start == s.end ? QStringLiteral("THKSSJ") : QStringLiteral("THJSSJ");
        f.where += QStringLiteral(" and ") + column + QStringLiteral(">=? and ") + column + QStringLiteral("<?");
        f.values << dayText(s.start) << dayText(s.end.addDays(1));
    }
    f.where += QStringLiteral(" and AJBH<>''");
    Db::appendContains(f.where, f.values, QStringLiteral("AJMC"), s.name);
    Db::appendContains(f.where, f.values, QStringLiteral("THDX_XM"), s.subjectName);
    if (s.sex != kAll)
        Db::appendContains(f.where, f.values, QStringLiteral("THDX_XB"), s.sex);
    return f;
}

int pageCount(qint64 total, int pageSize)
{
    if (total <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int>((total + pageSize - 1) / pageSize);
}

int effectivePageSize(const QString &typed)
{
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return kDefaultPageSize;
    return std::min(n, kMaxPageSize);
}

TranscriptPager::Statement TranscriptPager::countStatement(const SqlFilter &filter)
{
    return {QStringLiteral("select count(*) from thxx where ") + filter.where, filter.values};
}

qint64 TranscriptPager::count(QSqlDatabase db, const SqlFilter &filter, QString *error)
{
    const Statement statement = countStatement(filter);
    QSqlQuery q(db);
    if (!Db::run(q, statement.sql, statement.values, error))
        return -1;
    return q.next() ? q.value(0).toLongLong() : 0;
}

const QStringList &transcriptGridColumns()
{
    static const QStringList columns = {
        QStringLiteral("AJMC"),    QStringLiteral("THKSSJ"),  QStringLiteral("THCS"),      QStringLiteral("RYlx"),
        QStringLiteral("THDX_XM"), QStringLiteral("THDX_XB"), QStringLiteral("THDX_CSRQ"), QStringLiteral("THDX_LXFS"),
        QStringLiteral("thlb"),    QStringLiteral("id"),      QStringLiteral("AJBH")};
    return columns;
}

TranscriptPager::Statement TranscriptPager::pageStatement(const SqlFilter &filter, int page, int pageSize,
                                                          qint64 total) const
{
    const int pages = pageCount(total, pageSize);
    const QString idsOnly = QStringLiteral("select id from thxx where ") + filter.where;
    const bool remembered = filterKey(filter, pageSize) == m_filterKey;
    // The ids of the page come first, from an index that holds every column of
    // the conditions; only the page's own rows are then read from the table.
    // (Asked for the rows directly, PostgreSQL's planner may instead walk the
    // whole table by id, reading every row newer than the page.)
    QString ids = idsOnly;
    QVariantList values = filter.values;
    QString order = QStringLiteral(" order by id desc limit ?");
    qint64 limit = pageSize;
    if (page <= 1 || pages < 2) {
        // The newest rows: the order and the limit alone.
    } else if (auto above = m_lowestIdOfPage.find(page - 1); remembered && above != m_lowestIdOfPage.end()) {
        ids += QStringLiteral(" and id<?");
        values << above->second;
    } else if (page == pages) {
        // The last page holds the oldest rows: they are sought from the other end.
        order = QStringLiteral(" order by id asc limit ?");
        limit = total - static_cast<qint64>(pages - 1) * pageSize;
    } else {
        // Rows below the lowest id of all earlier pages.
        ids += QStringLiteral(" and id<(select min(id) from (") + idsOnly +
               QStringLiteral(" order by id desc limit ?) t)");
        values += filter.values;
        values << static_cast<qint64>(page - 1) * pageSize;
    }
    values << limit;
    return {QStringLiteral("select ") + transcriptGridColumns().join(u',') +
                QStringLiteral(" from thxx where id in (") + ids + order + QStringLiteral(") order by id desc"),
            values};
}

bool TranscriptPager::pageRows(QSqlDatabase db, const SqlFilter &filter, int page, int pageSize, qint64 total,
                               QList<QVariantList> *rows, QString *error)
{
    rows->clear();
    const QString key = filterKey(filter, pageSize);
    if (key != m_filterKey) {
        m_lowestIdOfPage.clear();
        m_filterKey = key;
    }
    const Statement statement = pageStatement(filter, page, pageSize, total);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::run(q, statement.sql, statement.values, error))
        return false;
    const int columns = static_cast<int>(transcriptGridColumns().size());
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i));
        rows->append(row);
    }
    if (!rows->isEmpty())
        m_lowestIdOfPage[page] = rows->back().at(kGridIdColumn).toLongLong();
    return true;
}
