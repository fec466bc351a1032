#include "library/ui/keylistdialog.h"

#include "core/messages.h"
#include "core/session.h"
#include "core/ui/widgettools.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kMaxFieldLength = 1500;
}

KeyListDialog::KeyListDialog(Construction, Session &session, const KeyListWindowSetup &setup, QWidget *parent)
    : RecordBrowserDialog(session, parent), m_setup(setup)
{
    setWindowTitle(setup.caption);
    m_model = new QStandardItemModel(this);
    setGridModel(m_model);

    auto *form = new QFormLayout(fieldsPanel());
    m_numberEdit = new QLineEdit(fieldsPanel());
    m_numberEdit->setObjectName(u"edtBH"_s);
    m_numberEdit->setMaxLength(kMaxFieldLength);
    const QString pattern = setup.numberAllowsDot ? u"[0-9.]*"_s : u"[0-9]*"_s;
    m_numberEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), m_numberEdit));
    m_numberEdit->installEventFilter(this);
    form->addRow(u"编        号："_s, m_numberEdit);
    m_nameEdit = new QLineEdit(fieldsPanel());
    m_nameEdit->setObjectName(u"edtMC"_s);
    m_nameEdit->setMaxLength(kMaxFieldLength);
    form->addRow(setup.nameLabel, m_nameEdit);
    if (setup.textBox) {
        m_textEdit = new QPlainTextEdit(fieldsPanel());
        m_textEdit->setObjectName(u"memText"_s);
        m_textEdit->setAccessibleName(u"内容"_s);
        m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        form->addRow(m_textEdit);
    }
    m_noteLabel = new QLabel(setup.note, fieldsPanel());
    m_noteLabel->setObjectName(u"lblNote"_s);
    form->addRow(m_noteLabel);
    buildColumns();
    resize(setup.textBox ? 1000 : 640, 520);
}

void KeyListDialog::buildColumns()
{
    QStringList titles{u"编号"_s, m_setup.nameTitle};
    for (const KeyListColumn &column : std::as_const(m_setup.extraColumns))
        titles << column.title;
    m_model->setColumnCount(int(titles.size()));
    m_model->setHorizontalHeaderLabels(titles);
    grid()->setColumnWidth(0, m_setup.numberWidth);
    grid()->setColumnWidth(1, m_setup.nameWidth);
    for (int c = 0; c < m_setup.extraColumns.size(); ++c)
        grid()->setColumnWidth(2 + c, m_setup.extraColumns[c].width);
    // The number whole; the name takes what is left.
    fitGridColumns(grid(), {0}, 1);
}

QString KeyListDialog::listFile() const
{
    return m_setup.library ? LibraryFiles::indexFile(session().paths.programFolder, *m_setup.library) : QString();
}

QString KeyListDialog::listSection() const
{
    return m_setup.library ? LibraryFiles::sectionName(*m_setup.library) : QString();
}

QString KeyListDialog::targetSection() const
{
    return listSection();
}

QString KeyListDialog::rowSection(int row) const
{
    Q_UNUSED(row);
    return listSection();
}

QString KeyListDialog::entryFilePath(const QString &name) const
{
    return m_setup.library ? LibraryFiles::entryFile(session().paths.programFolder, *m_setup.library, name) : QString();
}

bool KeyListDialog::loadList()
{
    m_model->removeRows(0, m_model->rowCount());
    const QString section = listSection();
    if (section.trimmed().isEmpty())
        return true;
    for (const auto &e : KeyList::readList(listFile(), section)) {
        QList<QStandardItem *> cells{new QStandardItem(e.key), new QStandardItem(e.value)};
        fillExtraCells(cells);
        for (QStandardItem *c : cells)
            c->setData(section, Qt::UserRole);
        m_model->appendRow(cells);
    }
    return true;
}

void KeyListDialog::showCurrentRow(int row)
{
    lockEditControl(m_numberEdit);
    lockEditControl(m_nameEdit);
    lockExtraFields(false);
    const bool has = row >= 0 && row < m_model->rowCount();
    m_numberEdit->setText(has ? m_model->item(row, 0)->text() : QString());
    m_nameEdit->setText(has ? m_model->item(row, 1)->text() : QString());
    showExtraFields(row);
    if (m_textEdit) {
        m_textEdit->clear();
        const QString file = has ? entryFilePath(m_nameEdit->text()) : QString();
        if (!file.isEmpty() && QFile::exists(file))
            m_textEdit->setPlainText(KeyList::readEntryText(file));
    }
}

void KeyListDialog::beginInsert()
{
    m_numberEdit->clear();
    m_nameEdit->clear();
    if (m_textEdit)
        m_textEdit->clear();
    unlockEditControl(m_numberEdit);
    unlockEditControl(m_nameEdit);
    lockExtraFields(true);
    m_numberEdit->setFocus();
}

void KeyListDialog::beginEdit()
{
    unlockEditControl(m_numberEdit);
    unlockEditControl(m_nameEdit);
    m_nameEdit->setFocus();
}

bool KeyListDialog::saveRecord()
{
    const QString number = m_numberEdit->text().trimmed();
    const QString name = m_nameEdit->text().trimmed();
    if (number.isEmpty()) {
        showTableMessage(1, u"编号"_s);
        m_numberEdit->setFocus();
        return false;
    }
    if (name.isEmpty()) {
        showTableMessage(1, u"名称"_s);
        m_nameEdit->setFocus();
        return false;
    }
    const QString section = targetSection().trimmed();
    if (section.isEmpty()) {
        showTableMessage(1, u"类别"_s);
        return false;
    }
    // A name becomes a file name in the library folder: it may not leave it.
    const QString entryFile = entryFilePath(name);
    if (m_setup.library && entryFile.isEmpty()) {
        showTableMessage(12, u"名称"_s);
        m_nameEdit->setFocus();
        return false;
    }
    if (state() == State::Insert && KeyList::containsKeyOrValue(KeyList::readList(listFile(), section), number, name)) {
        showMessage({u"提示"_s, m_setup.duplicateMessage, MsgIcon::Error, MsgButtons::Ok});
        m_numberEdit->setFocus();
        return false;
    }
    QString error;
    if (!KeyList::writeEntry(listFile(), section, number, name, &error)) {
        showFailure(error);
        return false;
    }
    // The entry's text is written when it is new or was changed; an unchanged
    // file is left byte for byte as it is.
    const QString text = m_textEdit ? m_textEdit->toPlainText() : QString();
    if (m_textEdit && !entryFile.isEmpty() &&
        (!QFile::exists(entryFile) || KeyList::readEntryText(entryFile) != text)) {
        const QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
        if (!KeyList::writeEntryLines(entryFile, lines, &error)) {
            showFailure(error);
            return false;
        }
    }
    return true;
}

bool KeyListDialog::deleteRecord()
{
    const QString number = m_numberEdit->text().trimmed();
    if (number.isEmpty())
        return false;
    // Deleting a library entry also removes its text file: always asked first.
    if ((m_setup.confirmDelete || m_setup.library) && !confirmDelete(m_setup.nameTitle, m_nameEdit->text(), number))
        return false;
    QString error;
    if (!KeyList::deleteEntry(listFile(), rowSection(currentRow()), number, &error)) {
        showFailure(error);
        return false;
    }
    const QString file = entryFilePath(m_nameEdit->text().trimmed());
    if (!file.isEmpty() && QFile::exists(file))
        QFile::remove(file);
    return true;
}

bool KeyListDialog::acceptsNumberKey(const QString &text) const
{
    for (const QChar c : text) {
        if (!(c >= u'0' && c <= u'9') && !(m_setup.numberAllowsDot && c == u'.'))
            return false;
    }
    return true;
}

bool KeyListDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_numberEdit && event->type() == QEvent::KeyPress && !m_numberEdit->isReadOnly()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        if (printable && !acceptsNumberKey(text)) {
            QApplication::beep();
            return true;
        }
    }
    return RecordBrowserDialog::eventFilter(watched, event);
}
