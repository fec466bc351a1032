#pragma once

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

// Writes the visible columns and rows of a grid to an Excel workbook (.xlsx)
// chosen in the save dialog, starting in the folder "Exports" of the program
// folder. Returns the written file, empty when nothing was written.
QString exportGridToExcel(QTableView *grid, const QString &programFolder);
// The workbook writer itself, without dialog or messages.
bool writeGridWorkbook(QTableView *grid, const QString &fileName, QString *error = nullptr);
