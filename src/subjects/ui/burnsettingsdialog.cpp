#include "subjects/ui/burnsettingsdialog.h"

#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "subjects/recordingfiles.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BurnSettingsDialog::BurnSettingsDialog(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(u"TfrmKPSZ"_s);
    setWindowTitle(u"刻盘文件设置"_s);

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(u"刻盘程序EXE文件地址："_s, this);
    layout->addWidget(label);

    auto *pathRow = new QHBoxLayout;
    m_pathEdit = new QLineEdit(m_session.unit.discBurnProgram, this);
    m_pathEdit->setObjectName(u"edtKPWZ"_s);
    m_pathEdit->setMinimumWidth(360);
    label->setBuddy(m_pathEdit);
    pathRow->addWidget(m_pathEdit, 1);
    auto *browse = new QPushButton(u">>"_s, this);
    browse->setObjectName(u"btnBrowse"_s);
    browse->setAutoDefault(false);
    pathRow->addWidget(browse);
    layout->addLayout(pathRow);

    auto *note = new QLabel(u"注：请先安装好刻盘软件，然后再进行设置。"_s, this);
    note->setObjectName(u"lblNote"_s);
    note->setStyleSheet(u"color: red;"_s);
    layout->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *saveButton = new QPushButton(u"保存(&S)"_s, this);
    saveButton->setObjectName(u"btnSave"_s);
    saveButton->setDefault(true);
    auto *exitButton = new QPushButton(u"退出(&Q)"_s, this);
    exitButton->setObjectName(u"btnExit"_s);
    exitButton->setAutoDefault(false);
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &BurnSettingsDialog::chooseProgram);
    connect(saveButton, &QPushButton::clicked, this, &BurnSettingsDialog::save);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    m_pathEdit->setFocus();
}

void BurnSettingsDialog::chooseProgram()
{
    // Disc-burning programs here are executables without a file extension
    // (brasero, k3b, xfburn), so the dialog lists every file.
    const QString current = m_pathEdit->text().trimmed();
    const QString start = current.isEmpty() ? u"/usr/bin"_s : QFileInfo(current).absolutePath();
    const QString chosen = FileDialogs::getOpenFileName(this, u"打开文件"_s, start, u"可执行文件(*)"_s);
    if (!chosen.isEmpty())
        m_pathEdit->setText(chosen);
    m_pathEdit->setFocus();
}

void BurnSettingsDialog::save()
{
    if (m_pathEdit->text().trimmed().isEmpty()) {
        showTableMessage(1, u"请选择刻盘程序EXE执行文件路径"_s);
        m_pathEdit->setFocus();
        return;
    }
    QString error;
    if (!RecordingFiles::saveBurnProgram(m_session, m_pathEdit->text(), &error))
        showFailure(error);
}
