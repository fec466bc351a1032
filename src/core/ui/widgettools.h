#pragma once

#include <QList>
#include <QString>

class QComboBox;
class QTableView;
class QWidget;

// Background of locked edit controls.
inline constexpr unsigned kLockedEditRgb = 0xD6E7FF; // RGB(214, 231, 255)

void lockEditControl(QWidget *control);
void unlockEditControl(QWidget *control);
// Selects the first item whose trimmed text equals the trimmed text; leaves the
// selection alone when none does.
void selectComboText(QComboBox *combo, const QString &text);
void setTopMost(QWidget *window, bool on);

// Sizes the columns of a grid to what they show: every column in whole fits
// its title and the texts of its rows (so that numbers, identity-card numbers
// and times are never cut), again whenever the rows change; the column
// stretch takes the width that is left, or -1 for none. The other columns keep
// the widths they are given.
void fitGridColumns(QTableView *grid, const QList<int> &whole, int stretch);

// Writes the visible columns and rows of a grid to an Excel workbook (.xlsx)
// chosen in the save dialog, starting in the folder "Exports" of the program
// folder. Returns the written file, empty when nothing was written.
QString exportGridToExcel(QTableView *grid, const QString &programFolder);
// The workbook writer itself, without dialog or messages.
bool writeGridWorkbook(QTableView *grid, const QString &fileName, QString *error = nullptr);
