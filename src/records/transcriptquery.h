#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>

// The transcript search: conditions as the user entered them, the filter they
// make (always bound parameters), counting and keyed paging newest first.

struct TranscriptSearch
{
    QString userNo;      // only the transcripts of this user
    QString name;        // part of the title (AJMC)
    QString kind;        // transcript category, "全部" = any
    QString subjectName; // part of the subject's name
    QString sex;         // "全部" = any; otherwise any sex text containing it
    bool useStart = false;
    QDate start;
    bool useEnd = false;
    QDate end;
};

struct SqlFilter
{
    QString where; // "cuserno=? and ..." with positional placeholders
    QVariantList values;
};

enum class FilterError { None, EndBeforeStart };

// Builds the filter. An end date before the start date gives EndBeforeStart.
// Dates are compared on the stored text form "yyyy-MM-dd HH:mm:ss":
// a day d is [d, d+1).
SqlFilter buildTranscriptFilter(const TranscriptSearch &search, FilterError *error = nullptr);

// Pages of a result, newest first. Remembers where the pages it has read end,
// so that moving page by page costs the same on every page.
class TranscriptPager
{
public:
    // A statement with its bound values.
    struct Statement
    {
        QString sql;
        QVariantList values;
    };

    // Counts the matching rows; -1 on a database error (text in error).
    qint64 count(QSqlDatabase db, const SqlFilter &filter, QString *error);
    static Statement countStatement(const SqlFilter &filter);
    // The rows of page p (1-based), newest first, with the columns of
    // transcriptGridColumns(); false on error.
    bool pageRows(QSqlDatabase db, const SqlFilter &filter, int page, int pageSize, qint64 total,
                  QList<QVariantList> *rows, QString *error);
    // The statement pageRows runs for page p, given the pages read so far.
    Statement pageStatement(const SqlFilter &filter, int page, int pageSize, qint64 total) const;
    void reset()
    {
        m_lowestIdOfPage.clear();
        m_filterKey.clear();
    }

private:
    QString m_filterKey;
    std::map<int, qint64> m_lowestIdOfPage;
};

// The columns read for the result grid, in grid order; the last two are id and AJBH.
const QStringList &transcriptGridColumns();
constexpr int kGridIdColumn = 9;
constexpr int kGridNumberColumn = 10;

// The page count of a result: total / size rounded up; 0 for no rows.
int pageCount(qint64 total, int pageSize);
// A typed page size: blank or 0 means the default 14; larger than
// kMaxPageSize is capped.
constexpr int kDefaultPageSize = 14;
constexpr int kMaxPageSize = 1000;
int effectivePageSize(const QString &typed);
