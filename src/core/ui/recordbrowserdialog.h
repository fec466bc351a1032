#pragma once

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QAbstractItemModel;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;
class Session;

// Form TfrmBDic (base form of the record-browsing windows)
// The record-browsing window: a tool bar, a grid of rows on the left, the
// fields of the current row on the right, and the three states browse, edit and
// insert. Subclasses load the rows and handle the fields; this class runs the
// tool bar and the states.
//
//   state          增加   修改/保存          删除   取消
//   browse         on     on  ("修改&E")     on     off
//   edit, insert   off    on  ("保存&S")     off    on
class RecordBrowserDialog : public QDialog
{
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    explicit RecordBrowserDialog(Session &session, QWidget *parent = nullptr);

    State state() const { return m_state; }
    // False when the list could not be loaded when the window opened; the
    // window has then reported the failure and must not be shown.
    bool isUsable() const { return m_usable; }

protected:
    // Fills the grid's rows. Reports its own failure and answers false.
    virtual bool loadList() = 0;
    // Browse: locks the fields and fills them from the current row (-1: none).
    virtual void showCurrentRow(int row) = 0;
    virtual void beginInsert() = 0;
    virtual void beginEdit() = 0;
    // Saves the fields; true when the list is to be reloaded.
    virtual bool saveRecord() = 0;
    // Deletes the current record; true when the list is to be reloaded.
    virtual bool deleteRecord() = 0;

    // Loads the list once the subclass is built; on failure the window closes.
    void initialise();
    // Reloads the list and returns to browse on its first row. On a failure of
    // the list the window closes. Answers whether the list loaded.
    bool reload();
    // Entry 26 with the reason, then the window closes.
    void failAndClose(const QString &reason);

    // The shared connection, reopened when it was closed; invalid (with the
    // reason in error) when there is none.
    QSqlDatabase connection(QString *error) const;
    // Runs a change inside one transaction on the shared connection. A failure
    // rolls back and is reported (entry 26 with the reason); the window stays.
    bool runChange(const std::function<bool(const QSqlDatabase &db, QString *error)> &change);

    void setGridModel(QAbstractItemModel *model);
    int currentRow() const;
    Session &session() const { return m_session; }
    QTableView *grid() const { return m_grid; }
    QWidget *fieldsPanel() const { return m_fields; }
    // Room above the grid (filters).
    QVBoxLayout *gridColumn() const { return m_gridColumn; }
    QHBoxLayout *toolBar() const { return m_toolBar; }

    void keyPressEvent(QKeyEvent *event) override;

private Q_SLOTS:
    void addRecord();
    void editOrSaveRecord();
    void deleteCurrentRecord();
    void cancelChange();
    void exportToExcel();
    void currentRowChanged();

private:
    void setState(State state);

    Session &m_session;
    State m_state = State::Browse;
    bool m_usable = true;
    QTableView *m_grid = nullptr;
    QWidget *m_fields = nullptr;
    QVBoxLayout *m_gridColumn = nullptr;
    QHBoxLayout *m_toolBar = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_editButton = nullptr; // "修改&E", "保存&S" while editing
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_excelButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};

// Runs a record-browsing window modally when it could open; the window is
// freed when it closes.
void execBrowsingWindow(RecordBrowserDialog *window);
