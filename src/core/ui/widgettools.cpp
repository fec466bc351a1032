#include "core/ui/widgettools.h"

#include "core/messages.h"
#include "core/ui/filedialogs.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

#include <xlsxwriter.h>

namespace {

void setBase(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

void setLocked(QWidget *control, bool locked)
{
    const QColor lockedColor = QColor::fromRgb(kLockedEditRgb);
    const QColor color = locked ? lockedColor : QApplication::palette(control).color(QPalette::Base);
    if (qobject_cast<QDateTimeEdit *>(control) || qobject_cast<QComboBox *>(control)) {
        setBase(control, color);
        control->setEnabled(!locked);
    } else if (qobject_cast<QCheckBox *>(control)) {
        control->setEnabled(!locked);
    } else if (auto *e = qobject_cast<QLineEdit *>(control)) {
        setBase(e, color);
        e->setReadOnly(locked);
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(control)) {
        setBase(m, color);
        m->setReadOnly(locked);
    } else if (auto *t = qobject_cast<QTextEdit *>(control)) {
        setBase(t, color);
        t->setReadOnly(locked);
    }
}

} // namespace

void lockEditControl(QWidget *control)
{
    if (control)
        setLocked(control, true);
}

void unlockEditControl(QWidget *control)
{
    if (control)
        setLocked(control, false);
}

void selectComboText(QComboBox *combo, const QString &text)
{
    if (!combo)
        return;
    const QString wanted = text.trimmed();
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).trimmed() == wanted) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void setTopMost(QWidget *window, bool on)
{
    if (!window)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        window->show();
}

void fitGridColumns(QTableView *grid, const QList<int> &whole, int stretch)
{
    QHeaderView *header = grid->horizontalHeader();
    header->setStretchLastSection(false);
    for (int column : whole)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    if (stretch >= 0)
        header->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

bool writeGridWorkbook(QTableView *grid, const QString &fileName, QString *error)
{
    QAbstractItemModel *model = grid->model();
    const QByteArray name = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(name.constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("无法创建文件：") + fileName;
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);

    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!grid->isColumnHidden(c))
            columns.append(c);
    }
    for (int i = 0; i < columns.size(); ++i) {
        const QByteArray title = model->headerData(columns[i], Qt::Horizontal).toString().toUtf8();
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i), title.constData(), bold);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                             std::max(8.0, grid->columnWidth(columns[i]) / 7.0), nullptr);
    }
    lxw_row_t row = 1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (grid->isRowHidden(r))
            continue;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = model->data(model->index(r, columns[i]));
            const auto col = static_cast<lxw_col_t>(i);
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                break;
            default:
                if (!v.isNull())
                    worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
        ++row;
    }
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

QString exportGridToExcel(QTableView *grid, const QString &programFolder)
{
    if (!grid || !grid->model())
        return {};
    if (grid->model()->rowCount() == 0) {
        showTableMessage(24, QStringLiteral("数据为空不能导出！"));
        return {};
    }
    const QString folder = QDir(programFolder).filePath(QStringLiteral("Exports"));
    if (!QDir().mkpath(folder))
        return {};
    QString fileName = FileDialogs::getSaveFileName(grid->window(), QStringLiteral("导出到Excel"), folder,
                                                    QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (fileName.isEmpty())
        return {};
    // Workbooks are written in today's Excel format; an old ".xls" name is
    // given the matching extension.
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    if (suffix == QStringLiteral("XLS"))
        fileName += u'x';
    else if (suffix != QStringLiteral("XLSX"))
        fileName += QStringLiteral(".xlsx");
    if (!writeGridWorkbook(grid, fileName))
        return {};
    showTableMessage(24, QStringLiteral("成功导出到") + QDir::toNativeSeparators(fileName));
    return fileName;
}
