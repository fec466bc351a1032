#include "records/ui/transcriptpagemodel.h"

#include "core/database.h"
#include "core/dateformats.h"
#include "records/transcriptquery.h"

namespace {

struct ColumnInfo
{
    const char16_t *title;
    int width;
    Qt::Alignment alignment;
    bool isDate;
};

const ColumnInfo kColumns[TranscriptPageModel::kShownColumns] = {
    {u"笔录名称", 160, Qt::AlignLeft, false},     {u"问话时间", 120, Qt::AlignCenter, true},
    {u"第几次问话", 60, Qt::AlignCenter, false},  {u"人员类型", 60, Qt::AlignCenter, false},
    {u"问话对象姓名", 120, Qt::AlignLeft, false}, {u"性别", 40, Qt::AlignCenter, false},
    {u"出生日期", 80, Qt::AlignCenter, true},     {u"联系方式", 80, Qt::AlignLeft, false},
    {u"笔录类别", 80, Qt::AlignLeft, false},      {u"", 0, Qt::AlignLeft, false},
};

// A date with its time of day, or the date alone when the time is midnight.
QString dateText(const QVariant &v)
{
    const QDateTime t = Db::fromDbDateTime(v);
    if (!t.isValid())
        return v.toString();
    if (t.time() == QTime(0, 0))
        return t.toString(DateFormats::date());
    return t.toString(DateFormats::date() + QStringLiteral(" HH:mm:ss"));
}

} // namespace

void TranscriptPageModel::setRows(QList<QVariantList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TranscriptPageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TranscriptPageModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kShownColumns;
}

QVariant TranscriptPageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ColumnInfo &c = kColumns[index.column()];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.alignment | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const QVariant v = m_rows[index.row()].value(index.column());
    return c.isDate ? QVariant(dateText(v)) : v;
}

QVariant TranscriptPageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kShownColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(kColumns[section].title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == 5 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

int TranscriptPageModel::columnWidth(int column)
{
    return column >= 0 && column < kShownColumns ? kColumns[column].width : 0;
}

QString TranscriptPageModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].value(kGridIdColumn).toString() : QString();
}

QString TranscriptPageModel::numberAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].value(kGridNumberColumn).toString() : QString();
}

QString TranscriptPageModel::titleAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].value(0).toString() : QString();
}

int TranscriptPageModel::rowOfId(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (idAt(row) == id)
            return row;
    }
    return -1;
}
