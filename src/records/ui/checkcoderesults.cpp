#include "records/ui/checkcoderesults.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTextCursor>

using namespace Qt::StringLiterals;

CheckCodeResultsPane::CheckCodeResultsPane(QWidget *parent) : QWidget(parent)
{
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(u"grdResults"_s);
    m_grid->setAccessibleName(u"校验结果"_s);
    m_grid->setHorizontalHeaderLabels({u"校验码"_s, u"结果"_s});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setWordWrap(false);
    m_detail = new QPlainTextEdit(this);
    m_detail->setObjectName(u"txtResult"_s);
    m_detail->setAccessibleName(u"校验结果详情"_s);
    m_detail->setReadOnly(true);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_grid);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &CheckCodeResultsPane::showChosen);
}

void CheckCodeResultsPane::setResults(const QList<Row> &rows)
{
    m_rows = rows;
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = new QTableWidgetItem(rows[i].label);
        // The list says the verdict in a few words, so that it is read
        // whole on any screen; the tool tip and the text beside say it in full.
        auto *verdict = new QTableWidgetItem(rows[i].brief);
        verdict->setToolTip(rows[i].verdict);
        // A page that checks out in black, anything else in red.
        if (!rows[i].good)
            verdict->setForeground(QBrush(Qt::darkRed));
        m_grid->setItem(i, 0, label);
        m_grid->setItem(i, 1, verdict);
    }
    m_grid->resizeColumnToContents(0);
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    showChosen();
}

QString CheckCodeResultsPane::shownText() const
{
    return m_detail->toPlainText();
}

void CheckCodeResultsPane::showChosen()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        m_detail->clear();
    else
        m_detail->setPlainText(m_rows[row].detail);
    // From its first line, the verdict.
    m_detail->moveCursor(QTextCursor::Start);
    m_detail->verticalScrollBar()->setValue(0);
}
