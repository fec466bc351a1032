#include "testhome.h"

#include "core/ui/entermovesfocus.h"
#include "core/ui/filedialogs.h"
#include "core/ui/rowgridview.h"
#include "core/ui/widgettools.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// One member of a zip file, inflated; empty when it is missing.
QByteArray zipMember(const QByteArray &zip, const QByteArray &name)
{
    const auto u16 = [&zip](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    const auto u32 = [&zip](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    qsizetype entry = u32(end + 16);
    for (int i = 0; i < u16(end + 10); ++i) {
        const quint16 nameLength = u16(entry + 28);
        const qsizetype next = entry + 46 + nameLength + u16(entry + 30) + u16(entry + 32);
        if (zip.mid(entry + 46, nameLength) == name) {
            const quint16 method = u16(entry + 10);
            const quint32 packed = u32(entry + 20);
            QByteArray out(static_cast<qsizetype>(u32(entry + 24)), Qt::Uninitialized);
            const qsizetype local = u32(entry + 42);
            const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
            if (method == 0)
                return zip.mid(data, packed);
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return {};
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            const int rc = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            return rc == Z_STREAM_END ? out : QByteArray();
        }
        entry = next;
    }
    return {};
}

// The text of every cell of the first sheet of a workbook, by reference ("A1").
QMap<QString, QString> workbookCells(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray zip = f.readAll();
    QStringList shared;
    QXmlStreamReader strings(zipMember(zip, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == u"si")
            shared << QString();
        else if (strings.isStartElement() && strings.name() == u"t" && !shared.isEmpty())
            shared.last() += strings.readElementText();
    }
    QMap<QString, QString> cells;
    QXmlStreamReader sheet(zipMember(zip, "xl/worksheets/sheet1.xml"));
    QString ref;
    QString type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == u"c") {
            ref = sheet.attributes().value(QStringLiteral("r")).toString();
            type = sheet.attributes().value(QStringLiteral("t")).toString();
        } else if (sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            cells[ref] = type == u"s" ? shared.value(v.toInt()) : v;
        } else if (sheet.name() == u"t") {
            cells[ref] += sheet.readElementText();
        }
    }
    return cells;
}

using WidgetToolsTest = TestHome;

TEST_F(WidgetToolsTest, LockAndUnlockEditControls)
{
    QLineEdit edit;
    QComboBox combo;
    QDateEdit date;
    lockEditControl(&edit);
    lockEditControl(&combo);
    lockEditControl(&date);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(214, 231, 255));
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_FALSE(date.isEnabled());
    unlockEditControl(&edit);
    unlockEditControl(&combo);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_NE(edit.palette().color(QPalette::Base), QColor(214, 231, 255));
    EXPECT_TRUE(combo.isEnabled());
}

TEST_F(WidgetToolsTest, EnterMovesFocusInTheFormButNotInWindowsOpenedOverIt)
{
    QDialog form;
    auto *layout = new QVBoxLayout(&form);
    auto *first = new QLineEdit;
    auto *second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    installEnterMovesFocus(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(form.isVisible());

    // A message box parented to the form: Enter presses its default button.
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("真的要删除吗？"),
                    QMessageBox::Yes | QMessageBox::No, &form);
    box.setDefaultButton(QMessageBox::Yes);
    box.open();
    QApplication::setActiveWindow(&box);
    QTest::keyClick(box.button(QMessageBox::Yes), Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QMessageBox::Yes);

    // A dialog opened over the form, Enter typed in its edit box: the dialog's default button accepts it.
    QDialog inner(&form);
    auto *innerLayout = new QVBoxLayout(&inner);
    auto *fileName = new QLineEdit;
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    innerLayout->addWidget(fileName);
    innerLayout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &inner, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &inner, &QDialog::reject);
    inner.open();
    QApplication::setActiveWindow(&inner);
    fileName->setFocus();
    QTest::keyClicks(fileName, QStringLiteral("a.pdf"));
    QTest::keyClick(fileName, Qt::Key_Enter);
    EXPECT_FALSE(inner.isVisible());
    EXPECT_EQ(inner.result(), QDialog::Accepted);

    // The form's own fields still move on.
    QApplication::setActiveWindow(&form);
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(form.isVisible());
}

// Moving to a row of a grid wider than its view brings the row into view
// but leaves the columns where they are, so the first column stays in sight.
TEST_F(WidgetToolsTest, RowGridKeepsItsColumnsWhereTheyAreWhenMovingToARow)
{
    QStandardItemModel model(40, 2);
    for (int r = 0; r < 40; ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(r)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("某某规定第%1号").arg(r)));
    }
    RowGridView grid;
    grid.setModel(&model);
    grid.resize(300, 200);
    grid.setColumnWidth(0, 60);
    grid.setColumnWidth(1, 900);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(model.index(1, 1)).topLeft() + QPoint(20, 5));
    QTest::qWait(QApplication::doubleClickInterval() + 250); // the view scrolls once no double click came
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex().row(), 39);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(model.index(39, 0))));
}

// Numbers fit their column whatever its given width; the stretching column
// takes what is left of the view.
TEST_F(WidgetToolsTest, FitGridColumnsShowsNumbersWholeAndStretchesOneColumn)
{
    QStandardItemModel model(2, 3);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("370781197203150018")));
    model.setItem(1, 2, new QStandardItem(QStringLiteral("WS20260304001")));
    QTableView grid;
    grid.setModel(&model);
    grid.resize(600, 200);
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, 40);
    fitGridColumns(&grid, {0, 2}, 1);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QFontMetrics fm(grid.font());
    EXPECT_GT(grid.columnWidth(0), fm.horizontalAdvance(QStringLiteral("370781197203150018")));
    EXPECT_GT(grid.columnWidth(2), fm.horizontalAdvance(QStringLiteral("WS20260304001")));
    EXPECT_EQ(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2), grid.viewport()->width());
    // A longer number later widens its column.
    model.setItem(1, 2, new QStandardItem(QStringLiteral("WS20260304001-WS20260304002")));
    QApplication::processEvents();
    EXPECT_GT(grid.columnWidth(2), fm.horizontalAdvance(QStringLiteral("WS20260304001-WS20260304002")));
}

TEST_F(WidgetToolsTest, SelectComboTextMatchesTrimmedText)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("男"), QStringLiteral(" 女 "), QStringLiteral("其他")});
    selectComboText(&combo, QStringLiteral("女"));
    EXPECT_EQ(combo.currentIndex(), 1);
    selectComboText(&combo, QStringLiteral("未知"));
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST_F(WidgetToolsTest, ExportWritesVisibleColumnsOrRefusesEmptyGrid)
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("隐藏")});
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnHidden(2, true);

    EXPECT_EQ(exportGridToExcel(&grid, m_home), QString());
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("数据为空不能导出！"));
    EXPECT_FALSE(QDir(path(QStringLiteral("Exports"))).exists() &&
                 !QDir(path(QStringLiteral("Exports"))).entryList(QDir::Files).isEmpty());

    model.appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("张三")),
                     new QStandardItem(QStringLiteral("x"))});
    FileDialogs::queueAnswer(path(QStringLiteral("Exports/名单.xls")));
    const QString written = exportGridToExcel(&grid, m_home);
    EXPECT_EQ(written, path(QStringLiteral("Exports/名单.xlsx")));
    // The titles and the row of the shown columns; the hidden column is left out.
    const QMap<QString, QString> cells{{QStringLiteral("A1"), QStringLiteral("编号")},
                                       {QStringLiteral("B1"), QStringLiteral("姓名")},
                                       {QStringLiteral("A2"), QStringLiteral("1")},
                                       {QStringLiteral("B2"), QStringLiteral("张三")}};
    EXPECT_EQ(workbookCells(written), cells);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("成功导出到") + QDir::toNativeSeparators(written));

    // A cancelled dialog writes nothing and says nothing.
    m_messages.clear();
    FileDialogs::queueAnswer(QString());
    EXPECT_EQ(exportGridToExcel(&grid, m_home), QString());
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

} // namespace
