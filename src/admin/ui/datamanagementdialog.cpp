#include "admin/ui/datamanagementdialog.h"

#include "admin/backup.h"
#include "admin/dataclearing.h"
#include "admin/restore.h"
#include "core/clock.h"
#include "core/gbkcodec.h"
#include "core/messages.h"
#include "core/serverdatabase.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "core/ui/programend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel *makeNote(const QString &text, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setWordWrap(true);
    note->setStyleSheet(u"color:#c00000;"_s);
    return note;
}

// A row "caption [read-only box] [选择] [action]" of the backup and restore pages.
QHBoxLayout *makeFolderRow(QWidget *page, const QString &caption, const QString &boxName, const QString &chooseName,
                           const QString &actionText, const QString &actionName)
{
    auto *box = new QLineEdit(page);
    box->setObjectName(boxName);
    box->setReadOnly(true);
    auto *choose = new QPushButton(u"选择"_s, page);
    choose->setObjectName(chooseName);
    auto *action = new QPushButton(actionText, page);
    action->setObjectName(actionName);
    action->setAutoDefault(false);
    choose->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, page));
    row->addWidget(box, 1);
    row->addWidget(choose);
    row->addWidget(action);
    return row;
}

// The progress dialog of a backup or a restore, with its cancel button.
class ProgressWindow
{
public:
    ProgressWindow(QWidget *parent, const QString &name, const QString &title)
        : m_dialog(u"正在%1……"_s.arg(title), u"取消"_s, 0, 1000, parent)
    {
        m_dialog.setObjectName(name);
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }
    // Shows the counts (at most every 50 ms: a folder of many small files is
    // not slowed down by drawing); false once cancel was pressed.
    bool show(const QString &doing, qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal)
    {
        if (!m_shown.isValid() || m_shown.elapsed() >= 50 || filesDone == filesTotal) {
            const auto mb = [](qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); };
            m_dialog.setLabelText(u"%1：%2 / %3 个文件，%4 / %5 MB"_s.arg(
                doing, QString::number(filesDone), QString::number(filesTotal), mb(bytesDone), mb(bytesTotal)));
            m_dialog.setValue(bytesTotal > 0 ? int(bytesDone * 1000 / bytesTotal) : 0);
            QCoreApplication::processEvents();
            m_shown.start();
        }
        return !m_dialog.wasCanceled();
    }
    // For a step that cannot be stopped once begun.
    void withoutCancel()
    {
        if (!m_cancelRemoved)
            m_dialog.setCancelButton(nullptr);
        m_cancelRemoved = true;
    }
    void close() { m_dialog.close(); }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_shown;
    bool m_cancelRemoved = false;
};

} // namespace

DataManagementDialog::DataManagementDialog(Session &session, ProgramEnd &end, QWidget *parent)
    : QDialog(parent), m_session(session), m_end(end)
{
    setObjectName(u"TfrmSJBF"_s);
    setWindowTitle(u"数据管理"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"pcSJBF"_s);
    m_tabs->addTab(makeBackupPage(), u"备份"_s);
    m_tabs->addTab(makeRestorePage(), u"恢复"_s);
    m_tabs->addTab(makeClearPage(), u"重置"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    resize(560, 320);

    connect(m_clearButton, &QPushButton::clicked, this, &DataManagementDialog::clearTestData);
    connect(m_tabs, &QTabWidget::currentChanged, this, &DataManagementDialog::loadBackupList);
}

QWidget *DataManagementDialog::makeBackupPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"tsBackup"_s);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(
        makeFolderRow(page, u"文件备份位置："_s, u"edtBackupPath"_s, u"btnBackupChoose"_s, u"备份"_s, u"btnBackup"_s));
    layout->addWidget(makeNote(u"提示：请不要把数据备份到操作系统安装盘。"_s, page));
    layout->addStretch();
    m_backupPathEdit = page->findChild<QLineEdit *>(u"edtBackupPath"_s);
    connect(page->findChild<QPushButton *>(u"btnBackupChoose"_s), &QPushButton::clicked, this,
            &DataManagementDialog::chooseBackupFolder);
    connect(page->findChild<QPushButton *>(u"btnBackup"_s), &QPushButton::clicked, this, &DataManagementDialog::backUp);
    return page;
}

QWidget *DataManagementDialog::makeRestorePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"tsRestore"_s);
    auto *list = new QListWidget(page);
    list->setObjectName(u"lstBackups"_s);
    m_backupList = list;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(u"备份列表"_s, page));
    layout->addWidget(list, 1);
    layout->addLayout(makeFolderRow(page, u"恢复文件位置："_s, u"edtRestorePath"_s, u"btnRestoreChoose"_s, u"恢复"_s,
                                    u"btnRestore"_s));
    layout->addWidget(makeNote(u"提示：恢复时请关闭其他页面及操作。"_s, page));
    m_restorePathEdit = page->findChild<QLineEdit *>(u"edtRestorePath"_s);
    connect(list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_restorePathEdit->setText(item->text()); });
    connect(page->findChild<QPushButton *>(u"btnRestoreChoose"_s), &QPushButton::clicked, this,
            &DataManagementDialog::chooseRestoreFolder);
    connect(page->findChild<QPushButton *>(u"btnRestore"_s), &QPushButton::clicked, this,
            &DataManagementDialog::restore);
    return page;
}

QWidget *DataManagementDialog::makeClearPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"tsClear"_s);
    m_clearButton = new QPushButton(u"一键清除测试数据"_s, page);
    m_clearButton->setObjectName(u"btnClear"_s);
    m_clearButton->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_clearButton);
    row->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addLayout(row);
    layout->addWidget(makeNote(u"提示：本功能用于一键清除软件所有测试数据，当软件正式使用后本功能慎用。"_s, page));
    layout->addStretch();
    return page;
}

void DataManagementDialog::clearTestData()
{
    if (showMessage({u"提示"_s, u"真的要清除吗，清除后当前数据将会被删除？"_s, MsgIcon::Question, MsgButtons::OkCancel,
                     MsgDefault::Negative}) != MsgResult::Ok)
        return;
    // An editor left open would save into what is cleared.
    if (!m_end.closeOtherWindows(this))
        return;

    QString error;
    const bool cleared = clearTranscripts(m_session.database(), &error);
    if (!cleared) {
        // The transcripts stay (the delete rolled back); the dictionary is
        // still put back and the program still ends.
        showFailure(error);
        close();
    }

    auto info = [](const QString &text, MsgIcon icon) { showMessage({u"提示"_s, text, icon, MsgButtons::Ok}); };
    QString dictError;
    switch (restoreFactoryDictionary(m_session.paths, &dictError)) {
    case DictionaryRestore::Restored:
        if (cleared)
            info(u"清除成功！系统将关闭，关闭后请重新登录系统!"_s, MsgIcon::Information);
        break;
    case DictionaryRestore::NoFactoryCopy:
        info(u"参数文件不存在，程序退出！"_s, MsgIcon::Error);
        break;
    case DictionaryRestore::WriteFailed:
        showFailure(dictError);
        break;
    }
    close();
    m_end.requestEnd(this);
}

void DataManagementDialog::chooseBackupFolder()
{
    chooseFolderInto(m_backupPathEdit);
}

void DataManagementDialog::chooseRestoreFolder()
{
    chooseFolderInto(m_restorePathEdit);
}

void DataManagementDialog::chooseFolderInto(QLineEdit *box)
{
    QString folder = FileDialogs::getExistingDirectory(this, u"选择"_s, box->text());
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    box->setText(folder);
}

void DataManagementDialog::loadBackupList()
{
    const QString log = QDir(m_session.paths.programFolder).filePath(backupLogFileName());
    if (!QFileInfo::exists(log))
        return;
    m_backupList->clear();
    const QStringList lines = Gbk::readTextFile(log).split(u'\n');
    for (QString line : lines) {
        line.remove(u'\r');
        if (!line.trimmed().isEmpty())
            m_backupList->addItem(line);
    }
}

void DataManagementDialog::restore()
{
    const QString folder = m_restorePathEdit->text();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showMessage({u"提示"_s, u"文件夹不存在，恢复失败！"_s, MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    if (showMessage({u"提示"_s, u"真的要恢复吗，恢复后当前数据将会被覆盖？"_s, MsgIcon::Question, MsgButtons::OkCancel,
                     MsgDefault::Negative}) != MsgResult::Ok)
        return;
    // An editor left open would save into the restored data.
    if (!m_end.closeOtherWindows(this))
        return;
    // The database file is replaced: no connection may hold it meanwhile. The
    // next use opens it again (after a failed restore, the unchanged one).
    m_session.connection.drop();
    ProgressWindow progress(this, u"dlgRestoreProgress"_s, u"恢复"_s);
    const auto onProgress = [&](const RestoreProgress &p) {
        QString doing = u"正在恢复"_s;
        if (p.stage == RestoreProgress::Stage::Checking)
            doing = u"正在检查备份"_s;
        else if (p.stage == RestoreProgress::Stage::Swapping) {
            doing = u"正在替换文件夹"_s;
            progress.withoutCancel();
        } else if (p.stage == RestoreProgress::Stage::Database) {
            doing = u"正在恢复服务器数据库"_s;
            progress.withoutCancel();
        }
        return progress.show(doing, p.filesDone, p.filesTotal, p.bytesDone, p.bytesTotal);
    };
    const RestoreResult result =
        restoreProgramFolder(m_session.paths.programFolder, folder, onProgress, sessionDatabaseSettings(m_session));
    progress.close();
    if (result.cancelled)
        return;
    if (!result.ok) {
        showMessage({u"提示"_s, u"恢复失败！文件夹“%1”：%2"_s.arg(result.folder, result.error), MsgIcon::Error,
                     MsgButtons::Ok});
        return;
    }
    showMessage({u"提示"_s, u"恢复成功！系统将关闭，关闭后请重新登录系统!"_s, MsgIcon::Information, MsgButtons::Ok});
    close();
    m_end.requestEnd(this);
}

void DataManagementDialog::backUp()
{
    const QString folder = m_backupPathEdit->text();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showMessage({u"提示"_s, u"文件夹不存在，备份失败！"_s, MsgIcon::Error, MsgButtons::Ok});
        return;
    }

    ProgressWindow progress(this, u"dlgBackupProgress"_s, u"备份"_s);
    const auto onProgress = [&](const BackupProgress &p) {
        return progress.show(p.serverDatabase ? u"正在备份服务器数据库"_s : u"正在备份"_s, p.filesDone, p.filesTotal,
                             p.bytesDone, p.bytesTotal);
    };
    const BackupResult result = backupProgramFolder(m_session.paths.programFolder, folder, Clock::now(), onProgress,
                                                    sessionDatabaseSettings(m_session));
    progress.close();

    switch (result.status) {
    case BackupResult::Status::Done:
        // Links followed are said with the success.
        showMessage({u"提示"_s, (QStringList{u"备份成功!"_s} + result.notes).join(u'\n'), MsgIcon::Information,
                     MsgButtons::Ok});
        break;
    case BackupResult::Status::FolderMissing:
        showMessage({u"提示"_s, u"文件夹不存在，备份失败！"_s, MsgIcon::Error, MsgButtons::Ok});
        break;
    case BackupResult::Status::Cancelled:
        break;
    case BackupResult::Status::InsideProgramFolder:
    case BackupResult::Status::Failed:
        showMessage({u"提示"_s, u"备份失败！"_s + result.error, MsgIcon::Error, MsgButtons::Ok});
        break;
    }
}
