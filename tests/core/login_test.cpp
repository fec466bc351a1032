#include "loginwindowfixture.h"
#include "testserver.h"

#include "core/cipher.h"
#include "core/login.h"
#include "core/ui/logindialog.h"
#include "core/utilities.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class LoginWindowTest : public LoginFixture
{
protected:
    std::unique_ptr<LoginDialog> openLogin()
    {
        auto w = std::make_unique<LoginDialog>(*m_session);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }

    // The login window's controls, found by their object names.
    static QLineEdit *userNoBox(const QWidget &w) { return child<QLineEdit>(&w, u"edtUserNo"_s); }
    static QLineEdit *passwordBox(const QWidget &w) { return child<QLineEdit>(&w, u"edtPass"_s); }
    static QCheckBox *rememberBox(const QWidget &w) { return child<QCheckBox>(&w, u"chkJZZH"_s); }
    static QPushButton *loginButton(const QWidget &w) { return child<QPushButton>(&w, u"btnLogin"_s); }
    static QLabel *schemaNote(const QWidget &w) { return child<QLabel>(&w, u"Label1"_s); }
    static QLabel *versionLabel(const QWidget &w) { return child<QLabel>(&w, u"Label4"_s); }

    // Types the user number and password and presses the login button.
    void attempt(LoginDialog &w, const QString &userNo, const QString &password)
    {
        retype(userNoBox(w), userNo);
        retype(passwordBox(w), password);
        QTest::mouseClick(loginButton(w), Qt::LeftButton);
    }

    QString localParam(const QString &section, const QString &key)
    {
        return readIni(m_session->paths.localParamsFile, section, key);
    }
};

namespace {
QByteArray fileContents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST_F(LoginWindowTest, FailuresShowTheirMessageKeepTheWindowAndWriteNothing)
{
    struct Case
    {
        QString userNo;
        QString password;
        QString message;
        MsgIcon icon;
        bool focusOnUserNo;
    };
    const QList<Case> cases{
        {QString(), u"907318"_s, u"用户编号不允许为空，请输入!"_s, MsgIcon::Information, true},
        {u"   "_s, u"907318"_s, u"用户编号不允许为空，请输入!"_s, MsgIcon::Information, true},
        {u"admin"_s, u"  "_s, u"用户密码不允许为空，请输入!"_s, MsgIcon::Information, false},
        {u"nobody"_s, u"907318"_s, u"编号为nobody的用户不存在！"_s, MsgIcon::Error, true},
        // A disabled account is reported as not existing, before its password is looked at.
        {u"li"_s, u"pw"_s, u"编号为li的用户不存在！"_s, MsgIcon::Error, true},
        // A quote is part of a user number like any other character.
        {u"admin' or '1'='1"_s, u"907318"_s, u"编号为admin' or '1'='1的用户不存在！"_s, MsgIcon::Error, true},
        {u"admin"_s, u"907319"_s, u"密码不正确！"_s, MsgIcon::Error, false},
        // Passwords compare case-sensitively.
        {u"zhang"_s, u"pass1"_s, u"密码不正确！"_s, MsgIcon::Error, false},
    };
    // The server run's local parameters file names its database from the start.
    const QByteArray localParams = fileContents(m_session->paths.localParamsFile);
    auto w = openLogin();
    for (const Case &c : cases) {
        m_messages.clear();
        attempt(*w, c.userNo, c.password);
        ASSERT_EQ(m_messages.shown().size(), 1) << c.userNo.toStdString();
        EXPECT_EQ(m_messages.shown().front().text, c.message);
        EXPECT_EQ(m_messages.shown().front().caption, u"提示"_s);
        EXPECT_EQ(m_messages.shown().front().icon, c.icon) << c.message.toStdString();
        EXPECT_EQ(QApplication::focusWidget(),
                  c.focusOnUserNo ? static_cast<QWidget *>(userNoBox(*w)) : passwordBox(*w))
            << c.message.toStdString();
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(m_session->user.number.isEmpty());
    }
    EXPECT_EQ(logRows(), 0);
    if (testingOnServer()) {
        EXPECT_EQ(fileContents(m_session->paths.localParamsFile), localParams);
    } else {
        EXPECT_FALSE(QFile::exists(m_session->paths.localParamsFile));
    }
    EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"ver"_s), QString());
}

TEST_F(LoginWindowTest, SuccessfulLoginFillsSessionRecordsAndLogsOnce)
{
    setFixedLocalIpAddress(u"10.20.30.40"_s);
    auto w = openLogin();
    EXPECT_EQ(versionLabel(*w)->text(), u"标准版v2019110703BZ"_s);
    EXPECT_EQ(m_session->softVersion, u"标准版v2019110703BZ"_s);
    EXPECT_EQ(versionLabel(*w)->toolTip(), u"点击更新软件"_s);
    EXPECT_EQ(passwordBox(*w)->toolTip(), u"初始密码：907318"_s);
    EXPECT_EQ(userNoBox(*w)->toolTip(), u"请输入登录账号，初始账号'admin'"_s);

    rememberBox(*w)->setFocus();
    QTest::keyClick(rememberBox(*w), Qt::Key_Space);
    ASSERT_TRUE(rememberBox(*w)->isChecked());
    // Blanks around the user number and after the password are not part of them.
    attempt(*w, u"  admin  "_s, u"907318 "_s);

    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(schemaNote(*w)->isVisible());

    EXPECT_EQ(m_session->user.number, u"admin"_s);
    EXPECT_EQ(m_session->user.name, u"系统管理员"_s);
    EXPECT_TRUE(verifyPassword(u"907318"_s, m_session->user.passwordHash));
    EXPECT_EQ(m_session->user.ip, u"10.20.30.40"_s);
    EXPECT_TRUE(m_session->database().isOpen());

    const QString key = cipherKeys().programKey;
    EXPECT_EQ(decryptText(localParam(u"Login"_s, u"UserNo"_s), key), u"admin"_s);
    EXPECT_EQ(decryptText(localParam(u"Data"_s, u"version"_s), key), u"标准版v2019110703BZ"_s);
    EXPECT_EQ(localParam(u"Login"_s, u"jzzh"_s), u"1"_s);
    EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"ver"_s), u"标准版v2019110703BZ"_s);
    EXPECT_EQ(m_session->unit.schemaVersion, m_session->softVersion);

    QSqlQuery q(raw());
    ASSERT_TRUE(Db::run(q, u"select YHBH, yHMC, dlrq, DLIP from sysLog"_s));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), u"admin"_s);
    EXPECT_EQ(q.value(1).toString(), u"系统管理员"_s);
    EXPECT_EQ(q.value(2).toString(), u"2026-03-04 09:30:15"_s);
    EXPECT_EQ(q.value(3).toString(), u"10.20.30.40"_s);
    EXPECT_FALSE(q.next());
    q.finish();

    for (const QString &folder : {u"导出文件"_s, u"视频照片"_s, u"temp"_s})
        EXPECT_TRUE(QDir(path(folder)).exists()) << folder.toStdString();
    // The working copies in temp are for the owner's eyes only.
    EXPECT_EQ(int(QFileInfo(path(u"temp"_s)).permissions()) & 0x7077,
              int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST_F(LoginWindowTest, RememberedAccountAcrossStarts)
{
    {
        auto w = openLogin();
        EXPECT_EQ(userNoBox(*w)->text(), QString()); // no local parameters file yet
        EXPECT_FALSE(rememberBox(*w)->isChecked());
        rememberBox(*w)->setFocus();
        QTest::keyClick(rememberBox(*w), Qt::Key_Space);
        attempt(*w, u"zhang"_s, u"Pass1"_s);
        ASSERT_EQ(w->result(), QDialog::Accepted);
    }
    restart();
    {
        auto w = openLogin();
        EXPECT_EQ(userNoBox(*w)->text(), u"zhang"_s);
        EXPECT_TRUE(rememberBox(*w)->isChecked());
        rememberBox(*w)->setFocus();
        QTest::keyClick(rememberBox(*w), Qt::Key_Space); // untick
        ASSERT_FALSE(rememberBox(*w)->isChecked());
        attempt(*w, u"zhang"_s, u"Pass1"_s);
        ASSERT_EQ(w->result(), QDialog::Accepted);
    }
    restart();
    auto w = openLogin();
    EXPECT_EQ(userNoBox(*w)->text(), QString());
    EXPECT_FALSE(rememberBox(*w)->isChecked());
    EXPECT_EQ(logRows(), 2);
}

TEST_F(LoginWindowTest, EnterMovesToTheNextControlWithoutLoggingIn)
{
    auto w = openLogin();
    retype(userNoBox(*w), u"admin"_s);
    QTest::keyClick(userNoBox(*w), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), passwordBox(*w));
    QTest::keyClicks(passwordBox(*w), u"907318"_s);
    QTest::keyClick(passwordBox(*w), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), rememberBox(*w));
    QTest::keyClick(rememberBox(*w), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), loginButton(*w));
    QTest::keyClick(loginButton(*w), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), userNoBox(*w));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(logRows(), 0);
    // The button itself logs in.
    QTest::keyClick(loginButton(*w), Qt::Key_Space);
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(LoginWindowTest, UnusableDatabaseFileIsReportedAndNothingWritten)
{
    SQLITE_ONLY();
    const QString db = m_session->paths.databaseFile();
    const QString connectFailure = u"连接数据库服务器:出错，确认服务器上是否正确安装了数据库！"_s;
    auto w = openLogin();

    // The message says why: the usual causes in words, with the database's own text.
    const auto expectReason = [&](const QString &reason) {
        EXPECT_TRUE(m_messages.lastText().startsWith(connectFailure + u"\n错误原因："_s + reason + u"（"_s))
            << m_messages.lastText().toStdString();
    };

    // Held locked by another program.
    ASSERT_TRUE(Db::exec(raw(), u"begin exclusive"_s));
    attempt(*w, u"admin"_s, u"907318"_s);
    expectReason(u"数据库文件正被其他程序使用"_s);
    ASSERT_TRUE(Db::exec(raw(), u"rollback"_s));
    closeRaw();

    // Not a database.
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(db + suffix);
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Standard Jet DB\0\0\0 not an SQLite file at all", 44);
    f.close();
    m_messages.clear();
    attempt(*w, u"admin"_s, u"907318"_s);
    expectReason(u"数据库文件已损坏或不是数据库文件"_s);
    EXPECT_EQ(m_messages.shown().front().icon, MsgIcon::Error);

    // Missing: the login does not make an empty one.
    ASSERT_TRUE(QFile::remove(db));
    m_messages.clear();
    attempt(*w, u"admin"_s, u"907318"_s);
    expectReason(u"数据库文件不存在"_s);
    EXPECT_FALSE(QFile::exists(db));

    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFile::exists(m_session->paths.localParamsFile));
    EXPECT_TRUE(m_session->user.number.isEmpty());
}

TEST_F(LoginWindowTest, DatabaseWithoutUsersTableIsAnUnexpectedError)
{
    ASSERT_TRUE(Db::exec(raw(), u"drop table sysuser"_s));
    closeRaw();
    auto w = openLogin();
    attempt(*w, u"admin"_s, u"907318"_s);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"意外错误,请确定数据库用户表存在!\n错误原因："_s))
        << m_messages.lastText().toStdString();
    EXPECT_TRUE(m_messages.lastText().contains(u"sysuser"_s)) << m_messages.lastText().toStdString();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(LoginWindowTest, OlderEncipheredPasswordIsAcceptedOnceAndReplacedByAHash)
{
    ASSERT_TRUE(Db::exec(raw(), u"update sysuser set YHMM=? where YHBH='zhang'"_s,
                         {encryptText(u"Old-Pw"_s, cipherKeys().programKey)}));
    closeRaw();
    auto w = openLogin();
    attempt(*w, u"zhang"_s, u"Old-Pw"_s);
    ASSERT_EQ(w->result(), QDialog::Accepted) << m_messages.lastText().toStdString();
    const QString stored = Db::scalar(raw(), u"select YHMM from sysuser where YHBH='zhang'"_s).toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(u"Old-Pw"_s, stored));
}

TEST_F(LoginWindowTest, LoginBringsAnOlderDatabaseUpToDateWithTheNoteShown)
{
    SQLITE_ONLY(); // databases of older versions are SQLite files
    ASSERT_TRUE(Db::exec(raw(), u"drop table thxx"_s));
    ASSERT_TRUE(Db::exec(raw(), u"drop table RYXX"_s));
    ASSERT_TRUE(Db::exec(raw(), u"create table thxx(id integer primary key autoincrement, AJBH varchar(255), "
                                "thdx_csrq time, thnr text, sfjm integer, cuserno varchar(255))"_s));
    ASSERT_TRUE(Db::exec(raw(), u"insert into thxx(AJBH, cuserno) values('A1', 'admin')"_s));
    closeRaw();
    ASSERT_TRUE(writeIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"ver"_s, u"标准版v2018"_s));
    restart();

    auto w = openLogin();
    struct ShowCounter : QObject
    {
        int shows = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            shows += e->type() == QEvent::Show;
            return false;
        }
    } counter;
    schemaNote(*w)->installEventFilter(&counter);
    attempt(*w, u"admin"_s, u"907318"_s);
    ASSERT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(counter.shows, 1);
    EXPECT_FALSE(schemaNote(*w)->isVisible());
    EXPECT_EQ(Db::scalar(raw(), u"select THR1_ZJHM from thxx where AJBH='A1'"_s).toString(), u" "_s);
    bool ok = false;
    Db::scalar(raw(), u"select count(*) from RYXX"_s, {}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"ver"_s), u"标准版v2019110703BZ"_s);
}

TEST_F(LoginWindowTest, RepeatedFailuresWaitLongerAndEveryFailureIsRecorded)
{
    QList<int> waits;
    Login::setSleeper([&waits](int ms) { waits.append(ms); });
    const auto restoreSleeper = qScopeGuard([] { Login::setSleeper({}); });
    setFixedLocalIpAddress(u"10.0.0.7"_s);
    auto w = openLogin();

    for (int i = 0; i < 12; ++i) {
        attempt(*w, u"zhang"_s, u"wrong"_s);
        EXPECT_EQ(m_messages.lastText(), u"密码不正确！"_s);
    }
    // Five attempts go free, then each one waits twice as long, up to 30 s.
    EXPECT_EQ(waits, (QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    // Counted per user number (in any letter case); unknown numbers are failures too.
    waits.clear();
    attempt(*w, u"ZHANG"_s, u"wrong"_s);
    EXPECT_EQ(waits, QList<int>{30000});
    waits.clear();
    attempt(*w, u"admin"_s, u"wrong"_s);
    attempt(*w, u"ghost"_s, u"907318"_s);
    EXPECT_EQ(m_messages.lastText(), u"编号为ghost的用户不存在！"_s);
    EXPECT_TRUE(waits.isEmpty());

    {
        QSqlQuery q(raw());
        ASSERT_TRUE(Db::run(q, u"select YHBH, dlrq, DLIP from sysLoginFail order by id"_s));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
        ASSERT_EQ(rows.size(), 15);
        EXPECT_EQ(rows.front(), u"zhang|2026-03-04 09:30:15|10.0.0.7"_s);
        EXPECT_EQ(rows.mid(12),
                  (QStringList{u"ZHANG|2026-03-04 09:30:15|10.0.0.7"_s, u"admin|2026-03-04 09:30:15|10.0.0.7"_s,
                               u"ghost|2026-03-04 09:30:15|10.0.0.7"_s}));
    }
    closeRaw();

    // The right password still gets in after its wait, and the count starts again.
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(9, 31)));
    attempt(*w, u"zhang"_s, u"Pass1"_s);
    ASSERT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(waits, QList<int>{30000});
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(9, 32)));
    waits.clear();
    auto again = openLogin();
    for (int i = 0; i < 5; ++i)
        attempt(*again, u"zhang"_s, u"wrong"_s);
    EXPECT_TRUE(waits.isEmpty());
    attempt(*again, u"zhang"_s, u"wrong"_s);
    EXPECT_EQ(waits, QList<int>{1000});
}

TEST_F(LoginWindowTest, FailuresAreRecordedInADatabaseNotYetUpgraded)
{
    ASSERT_TRUE(Db::exec(raw(), u"drop table sysLoginFail"_s));
    closeRaw();
    auto w = openLogin();
    attempt(*w, u"zhang"_s, u"wrong"_s);
    EXPECT_EQ(m_messages.lastText(), u"密码不正确！"_s);
    EXPECT_EQ(Db::scalar(raw(), u"select count(*) from sysLoginFail where YHBH='zhang'"_s).toInt(), 1);
}

TEST_F(LoginWindowTest, ClosingWithoutLoginAbortsAndVersionLabelOpensUpdateWindowOnce)
{
    auto w = openLogin();
    // Without an update window the label does nothing.
    QTest::mouseClick(versionLabel(*w), Qt::LeftButton);
    EXPECT_EQ(w->updateWindow(), nullptr);

    int created = 0;
    w->setUpdateWindowMaker([&created](QWidget *parent) -> QWidget * {
        ++created;
        return new QWidget(parent);
    });
    QTest::mouseClick(versionLabel(*w), Qt::LeftButton);
    ASSERT_NE(w->updateWindow(), nullptr);
    EXPECT_TRUE(w->updateWindow()->isVisible());
    w->updateWindow()->hide();
    QTest::mouseClick(versionLabel(*w), Qt::LeftButton);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(w->updateWindow()->isVisible());
    EXPECT_TRUE(w->isVisible());

    w->close();
    EXPECT_EQ(w->result(), LoginDialog::Abort);
    EXPECT_EQ(logRows(), 0);
}

} // namespace

namespace {

TEST(ProgramStart, FirstStartCreatesTheDatabaseAndClosingTheLoginEndsTheProcess)
{
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"QINDRAL_STARTUP_PROBE"_s, u"1"_s); // closes the login window once it is shown
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QINDRAL_BIN_DIR) + u"/qindral"_s, {u"--home"_s, home.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(u"visible 1"_s));

    const QString db = home.filePath(u"data/local.db"_s);
    ASSERT_TRUE(QFile::exists(db));
    QString error;
    ASSERT_TRUE(Db::openConnection(u"start"_s, db, &error)) << error.toStdString();
    {
        QSqlDatabase c = QSqlDatabase::database(u"start"_s, false);
        EXPECT_TRUE(
            verifyPassword(u"907318"_s, Db::scalar(c, u"select YHMM from sysuser where YHBH='admin'"_s).toString()));
        EXPECT_EQ(Db::scalar(c, u"select count(*) from sysLog"_s).toInt(), 0);
    }
    Db::closeConnection(u"start"_s);
    EXPECT_FALSE(QDir(home.filePath(u"temp"_s)).exists()); // nothing of a login happened
}

} // namespace
