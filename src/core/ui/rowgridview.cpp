#include "core/ui/rowgridview.h"

#include <QScrollBar>

RowGridView::RowGridView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void RowGridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const int column = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(column);
}
