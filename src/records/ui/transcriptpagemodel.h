#pragma once

#include <QAbstractTableModel>
#include <QVariantList>

// The rows of one result page of the transcript query, shown read-only.
class TranscriptPageModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<QVariantList> rows);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString idAt(int row) const;
    QString numberAt(int row) const;
    QString titleAt(int row) const;
    // The row of the page that holds the transcript with this id, -1 when none does.
    int rowOfId(const QString &id) const;
    // The width a shown column starts with, in pixels; the header's height
    // comes from its titles.
    static int columnWidth(int column);

    // Shown columns: the grid columns without AJBH (id is the last, hidden).
    static constexpr int kShownColumns = 10;

private:
    QList<QVariantList> m_rows;
};
