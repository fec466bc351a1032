#include "admin/ui/updatedialog.h"

#include "admin/update.h"
#include "admin/updateclient.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/utilities.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"UpdateURL"_s;

} // namespace

UpdateDialog::UpdateDialog(Session &session, const QString &installFolder, QWidget *parent)
    : QDialog(parent), m_session(session),
      m_installFolder(installFolder.isEmpty() ? QCoreApplication::applicationDirPath() : installFolder)
{
    setObjectName(u"TfrmUpdate"_s);
    setWindowTitle(u"系统更新"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_addressEdit = new QLineEdit(session.localSettings.updateUrl, this);
    m_addressEdit->setObjectName(u"edtUrl"_s);
    m_updateButton = new QPushButton(u"更新"_s, this);
    m_updateButton->setObjectName(u"btnUpdate"_s);
    m_updateButton->setDefault(true);
    m_closeButton = new QPushButton(u"关闭"_s, this);
    m_closeButton->setObjectName(u"btnClose"_s);
    m_closeButton->setAutoDefault(false);
    m_statusLabel = new QLabel(u"正在更新，请稍后！"_s, this);
    m_statusLabel->setObjectName(u"lblStatus"_s);
    m_statusLabel->setStyleSheet(u"color:#ff0000;"_s);
    m_statusLabel->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"pbDownload"_s);
    m_progress->setRange(0, 1000);
    m_progress->hide();

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(u"文件地址："_s, this));
    row->addWidget(m_addressEdit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_statusLabel);
    buttons->addStretch();
    buttons->addWidget(m_updateButton);
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(480, 130);

    // An installed copy's files belong to the package manager.
    m_installedCopy = ProgramFolder::isInstalledCopy(m_installFolder);
    if (m_installedCopy) {
        auto *notice = new QLabel(Update::installedCopyNotice(), this);
        notice->setObjectName(u"lblInstalled"_s);
        notice->setWordWrap(true);
        layout->insertWidget(0, notice);
        m_addressEdit->setEnabled(false);
        m_updateButton->setEnabled(false);
        m_updateButton->setDefault(false);
        m_closeButton->setDefault(true);
    }

    UpdateClient::Options options;
    options.installFolder = m_installFolder;
    const QString params = session.paths.localParamsFile;
    const QString key = readIni(params, kSection, u"publicKey"_s).trimmed();
    if (!key.isEmpty())
        options.publicKey = key;
    options.allowHttp = readIni(params, kSection, u"allowHttp"_s).trimmed() == u"1";
    m_client = new UpdateClient(options, this);

    connect(m_updateButton, &QPushButton::clicked, this, &UpdateDialog::startUpdate);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_client, &UpdateClient::noUpdate, this, [this] {
        m_statusLabel->hide();
        m_updateButton->setEnabled(true);
        showMessage(
            {u"系统提示"_s, u"没有发现新的版本，您目前已经是最新版本。"_s, MsgIcon::Information, MsgButtons::Ok});
    });
    connect(m_client, &UpdateClient::updateFound, this, &UpdateDialog::showFound);
    connect(m_client, &UpdateClient::progress, this, [this](qint64 done, qint64 total) {
        m_statusLabel->show();
        m_progress->show();
        m_progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    });
    connect(m_client, &UpdateClient::downloaded, this, &UpdateDialog::install);
    connect(m_client, &UpdateClient::failed, this, &UpdateDialog::stop);
}

void UpdateDialog::startUpdate()
{
    if (m_installedCopy) {
        showMessage({u"系统提示"_s, Update::installedCopyNotice(), MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    if (m_client->busy())
        return;
    const QString address = m_addressEdit->text().trimmed();
    writeIni(m_session.paths.localParamsFile, u"updateURL"_s, u"url"_s, address);
    setWindowTitle(u"系统更新"_s);
    m_updateButton->setEnabled(false);
    m_client->check(address);
}

void UpdateDialog::showFound(const QString &version)
{
    if (showMessage({u"系统提示"_s, u"发现新的版本 %1，是否现在更新？"_s.arg(version), MsgIcon::Question,
                     MsgButtons::YesNo}) != MsgResult::Yes) {
        m_updateButton->setEnabled(true);
        return;
    }
    // An update staged earlier makes way for this one.
    Update::discardStaged(m_installFolder);
    m_statusLabel->show();
    m_client->download();
}

void UpdateDialog::install()
{
    // Put in place at the next start, before the program loads anything.
    const QString why = Update::markStaged(m_installFolder, m_client->found());
    if (!why.isEmpty()) {
        stop(why);
        return;
    }
    m_statusLabel->hide();
    m_progress->hide();
    m_updateButton->setEnabled(true);
    showMessage({u"系统提示"_s, u"新版本 %1 已下载，将在下次启动程序时安装。"_s.arg(m_client->found().version),
                 MsgIcon::Information, MsgButtons::Ok});
}

void UpdateDialog::stop(const QString &reason)
{
    // What was downloaded goes; the installed program is as it was.
    Update::discardStaged(m_installFolder);
    setWindowTitle(u"更新终止"_s);
    m_statusLabel->hide();
    m_progress->hide();
    m_updateButton->setEnabled(true);
    showMessage({u"系统提示"_s, u"更新终止：%1"_s.arg(reason), MsgIcon::Error, MsgButtons::Ok});
}
