#pragma once

#include <QTableView>

// A grid whose rows are chosen whole. Moving to a row, by click or key, brings
// the row into view vertically only: the columns stay where the user scrolled
// them, so a wide last column never pushes the first one out of sight.
class RowGridView : public QTableView
{
    Q_OBJECT
public:
    explicit RowGridView(QWidget *parent = nullptr);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
};
