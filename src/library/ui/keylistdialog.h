#pragma once

#include "core/ui/recordbrowserdialog.h"
#include "library/keyliststore.h"

#include <QList>

#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStandardItem;
class QStandardItemModel;

// A grid column after number and name.
struct KeyListColumn
{
    QString title;
    int width = 100;
};

// What distinguishes the windows of the key-list family.
struct KeyListWindowSetup
{
    QString caption;
    // The library whose list and entry files the window keeps; none for the
    // dictionary.
    std::optional<Library> library;
    QString nameTitle; // grid title of the name column
    int nameWidth = 380;
    int numberWidth = 100;
    QString nameLabel; // label of the name box
    QString note;
    bool numberAllowsDot = false;
    bool textBox = false; // multi-line box with the entry's text
    QString duplicateMessage = QStringLiteral("编号或名称重复，请确认！");
    bool confirmDelete = false;
    // Grid columns after number and name; their cells come from fillExtraCells.
    QList<KeyListColumn> extraColumns = {};
};

// Form TfrmBDic_bd (base form of the key-list windows)
// The key-list maintenance window: one section of a key-list file shown as
// number/name rows, edited in place, with an optional text file per entry.
//
// A window of the family is made by create(): the list is read through the
// finished window's own functions (its file, sections and extra cells), so it
// is loaded once the whole window is built, never from a constructor. Every
// constructor of the family takes the Construction only create() can give.
class KeyListDialog : public RecordBrowserDialog
{
    Q_OBJECT
public:
    class Construction
    {
        friend class KeyListDialog;
        Construction() = default;
    };

    // Builds the window and lists its entries; the caller owns it (or its
    // parent does). When the list could not be read the window has reported
    // it and is not usable (isUsable()).
    template <typename Window, typename... Args> static Window *create(Args &&...args)
    {
        auto *window = new Window(Construction(), std::forward<Args>(args)...);
        window->initialise();
        return window;
    }

protected:
    KeyListDialog(Construction, Session &session, const KeyListWindowSetup &setup, QWidget *parent);

    virtual QString listFile() const;
    // The section listed in the grid.
    virtual QString listSection() const;
    // The section a saved entry goes to.
    virtual QString targetSection() const;
    // The section of the current row (for deleting).
    virtual QString rowSection(int row) const;
    // The entry file of a name; empty when the window keeps none.
    virtual QString entryFilePath(const QString &name) const;
    // The cells of the setup's extra columns for a row being listed.
    virtual void fillExtraCells(QList<QStandardItem *> &cells) const { Q_UNUSED(cells); }
    // Extra fields shown, locked and unlocked with the row.
    virtual void showExtraFields(int row) { Q_UNUSED(row); }
    virtual void lockExtraFields(bool insertState) { Q_UNUSED(insertState); }

    bool loadList() override;
    void showCurrentRow(int row) override;
    void beginInsert() override;
    void beginEdit() override;
    bool saveRecord() override;
    bool deleteRecord() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    QStandardItemModel *model() const { return m_model; }
    const KeyListWindowSetup &setup() const { return m_setup; }

private:
    // The grid's columns: number, name and the setup's extra columns.
    void buildColumns();
    bool acceptsNumberKey(const QString &text) const;

    KeyListWindowSetup m_setup;
    QStandardItemModel *m_model = nullptr;
    QLineEdit *m_numberEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QPlainTextEdit *m_textEdit = nullptr; // the entry's text, when the window keeps one
    QLabel *m_noteLabel = nullptr;
};
