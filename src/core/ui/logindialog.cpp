#include "core/ui/logindialog.h"

#include "core/database.h"
#include "core/login.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/entermovesfocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

void showError(const QString &text)
{
    showMessage({u"提示"_s, text, MsgIcon::Error, MsgButtons::Ok});
}

// The message followed by the database's reason, when there is one.
void showError(const QString &text, const QString &databaseError)
{
    const QString reason = Db::failureReason(databaseError);
    showError(reason.isEmpty() ? text : text + u"\n错误原因："_s + reason);
}

} // namespace

LoginDialog::LoginDialog(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(u"TfrmXTDL"_s);
    setWindowTitle(u"系统登录"_s);
    QFont f = font();
    f.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s});
    f.setPointSize(11);
    setFont(f);

    auto *title = new QLabel(u"纪检监察谈话笔录系统"_s, this);
    title->setObjectName(u"lblTitle"_s);
    QFont tf = f;
    tf.setPointSize(20);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(u"color: white;"_s);

    buildControls(session.initialPassword());
    layOut(title);

    setTabOrder(m_userNumberEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_rememberAccountBox);
    setTabOrder(m_rememberAccountBox, m_loginButton);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginDialog::login);
    installEnterMovesFocus(this);

    // Window creation: remembered account, program version.
    if (session.localSettings.rememberAccount) {
        m_userNumberEdit->setText(session.localSettings.rememberedUserNo);
        m_rememberAccountBox->setChecked(true);
    } else {
        m_userNumberEdit->clear();
        m_rememberAccountBox->setChecked(false);
    }
    session.softVersion = m_versionLabel->text();
    m_userNumberEdit->setFocus();
    m_userNumberEdit->selectAll();
}

void LoginDialog::buildControls(const QString &initialPassword)
{
    m_userNumberEdit = new QLineEdit(this);
    m_userNumberEdit->setObjectName(u"edtUserNo"_s);
    m_userNumberEdit->setToolTip(u"请输入登录账号，初始账号'admin'"_s);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(u"edtPass"_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setToolTip(u"初始密码："_s + initialPassword);
    m_rememberAccountBox = new QCheckBox(u"记住账号"_s, this);
    m_rememberAccountBox->setObjectName(u"chkJZZH"_s);
    m_loginButton = new QPushButton(u"登录"_s, this);
    m_loginButton->setObjectName(u"btnLogin"_s);
    m_loginButton->setAutoDefault(false);
    m_loginButton->setDefault(false);
    m_schemaCheckLabel = new QLabel(u"正在检查数据库，请稍候……"_s, this);
    m_schemaCheckLabel->setObjectName(u"Label1"_s);
    m_schemaCheckLabel->setStyleSheet(u"color: white;"_s);
    m_schemaCheckLabel->hide();
    m_versionLabel = new QLabel(u"标准版v2019110703BZ"_s, this);
    m_versionLabel->setObjectName(u"Label4"_s);
    m_versionLabel->setToolTip(u"点击更新软件"_s);
    m_versionLabel->setCursor(Qt::PointingHandCursor);
    m_versionLabel->setStyleSheet(u"color: #dde8f5;"_s);
    m_versionLabel->installEventFilter(this);
}

void LoginDialog::layOut(QLabel *title)
{
    auto *userLabel = new QLabel(u"账  号"_s, this);
    auto *passLabel = new QLabel(u"密  码"_s, this);
    for (QLabel *l : {userLabel, passLabel})
        l->setStyleSheet(u"color: white;"_s);
    m_rememberAccountBox->setStyleSheet(u"color: white;"_s);

    auto *form = new QFormLayout;
    form->addRow(userLabel, m_userNumberEdit);
    form->addRow(passLabel, m_passwordEdit);
    form->addRow(QString(), m_rememberAccountBox);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_loginButton);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_schemaCheckLabel);
    bottom->addStretch();
    bottom->addWidget(m_versionLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 28, 48, 12);
    layout->addWidget(title);
    layout->addSpacing(18);
    layout->addLayout(form);
    layout->addLayout(buttonRow);
    layout->addStretch();
    layout->addLayout(bottom);
    setFixedSize(460, 300);
}

void LoginDialog::login()
{
    QString detail;
    // After repeated failures the attempt waits before the check.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Login::Fault fault =
        Login::authenticate(m_session, m_userNumberEdit->text(), m_passwordEdit->text(), &detail);
    QApplication::restoreOverrideCursor();
    switch (fault) {
    case Login::Fault::None:
        break;
    case Login::Fault::EmptyUserNo:
        showTableMessage(1, u"用户编号"_s);
        m_userNumberEdit->setFocus();
        return;
    case Login::Fault::EmptyPassword:
        showTableMessage(1, u"用户密码"_s);
        m_passwordEdit->setFocus();
        return;
    case Login::Fault::NoConnection:
        showError(u"连接数据库服务器:出错，确认服务器上是否正确安装了数据库！"_s, detail);
        return;
    case Login::Fault::NoSuchUser:
        showError(u"编号为"_s + m_userNumberEdit->text() + u"的用户不存在！"_s);
        m_userNumberEdit->setFocus();
        return;
    case Login::Fault::WrongPassword:
        showError(u"密码不正确！"_s);
        m_passwordEdit->setFocus();
        return;
    case Login::Fault::Unexpected:
        showError(u"意外错误,请确定数据库用户表存在!"_s, detail);
        return;
    }
    Login::complete(m_session, m_rememberAccountBox->isChecked(), [this](bool checking) {
        m_schemaCheckLabel->setVisible(checking);
        if (checking)
            m_schemaCheckLabel->repaint();
    });
    accept();
}

void LoginDialog::reject()
{
    done(Abort);
}

void LoginDialog::openUpdateWindow()
{
    if (!m_update) {
        if (!m_updateMaker)
            return; // no update window in this build
        m_update = m_updateMaker(this);
        if (!m_update)
            return;
        m_update->setWindowFlag(Qt::Window, true);
    }
    m_update->show();
    m_update->raise();
    m_update->activateWindow();
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_versionLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openUpdateWindow();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0.0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1.0, QColor(0x0d, 0x2a, 0x52));
    p.fillRect(rect(), g);
    p.setPen(QColor(0xc8, 0x32, 0x32));
    p.setBrush(QColor(0xc8, 0x32, 0x32));
    p.drawRect(0, 0, width(), 6);
}
