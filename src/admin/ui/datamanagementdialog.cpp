#include "admin/ui/datamanagementdialog.h"

#include "admin/backup.h"
#include "admin/dataclearing.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "core/ui/programexit.h"

#include <QCoreApplication>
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

// A control of a feature that is not offered yet.
void markNotOffered(QWidget *control)
{
    control->setEnabled(false);
    control->setToolTip(u"尚未提供"_s);
}

QLabel *makeNote(const QString &text, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setWordWrap(true);
    note->setStyleSheet(u"color:#c00000;"_s);
    return note;
}

// A row "caption [read-only box] [选择] [action]" of the backup and restore pages.
QHBoxLayout *makeFolderRow(QWidget *page, const QString &caption, const QString &boxName, const QString &chooseName,
                           const QString &actionText, const QString &actionName, bool offered)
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
    if (!offered)
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(choose), static_cast<QWidget *>(action)})
            markNotOffered(w);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, page));
    row->addWidget(box, 1);
    row->addWidget(choose);
    row->addWidget(action);
    return row;
}

} // namespace

DataManagementDialog::DataManagementDialog(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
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
}

QWidget *DataManagementDialog::makeBackupPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"tsBackup"_s);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(makeFolderRow(page, u"文件备份位置："_s, u"edtBackupPath"_s, u"btnBackupChoose"_s, u"备份"_s,
                                    u"btnBackup"_s, true));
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
    markNotOffered(list);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(u"备份列表"_s, page));
    layout->addWidget(list, 1);
    layout->addLayout(makeFolderRow(page, u"恢复文件位置："_s, u"edtRestorePath"_s, u"btnRestoreChoose"_s, u"恢复"_s,
                                    u"btnRestore"_s, false));
    layout->addWidget(makeNote(u"提示：恢复时请关闭其他页面及操作。"_s, page));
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
    if (showMessage({u"提示"_s, u"真的要清除吗，清除后当前数据将会被删除？"_s, MsgIcon::Question,
                     MsgButtons::OkCancel}) != MsgResult::Ok)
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
    endProgram();
}

void DataManagementDialog::chooseBackupFolder()
{
    QString folder = FileDialogs::getExistingDirectory(this, u"选择"_s, m_backupPathEdit->text());
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    m_backupPathEdit->setText(folder);
}

void DataManagementDialog::backUp()
{
    const QString folder = m_backupPathEdit->text();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showMessage({u"提示"_s, u"文件夹不存在，备份失败！"_s, MsgIcon::Error, MsgButtons::Ok});
        return;
    }

    QProgressDialog progress(u"正在备份……"_s, u"取消"_s, 0, 1000, this);
    progress.setObjectName(u"dlgBackupProgress"_s);
    progress.setWindowTitle(u"备份"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    QElapsedTimer shown;
    const auto onProgress = [&](const BackupProgress &p) {
        // The display follows at most every 50 ms: a folder of many small
        // files is not slowed down by drawing.
        if (!shown.isValid() || shown.elapsed() >= 50 || p.filesDone == p.filesTotal) {
            const auto mb = [](qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); };
            progress.setLabelText(u"正在备份：%1 / %2 个文件，%3 / %4 MB"_s.arg(
                QString::number(p.filesDone), QString::number(p.filesTotal), mb(p.bytesDone), mb(p.bytesTotal)));
            progress.setValue(p.bytesTotal > 0 ? int(p.bytesDone * 1000 / p.bytesTotal) : 0);
            QCoreApplication::processEvents();
            shown.start();
        }
        return !progress.wasCanceled();
    };
    const BackupResult result = backupProgramFolder(m_session.paths.programFolder, folder, Clock::now(), onProgress);
    progress.close();

    switch (result.status) {
    case BackupResult::Status::Done:
        showMessage({u"提示"_s, u"备份成功!"_s, MsgIcon::Information, MsgButtons::Ok});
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
