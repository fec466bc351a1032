#include "admin/backup.h"
#include "admin/ui/updatedialog.h"
#include "admin/update.h"
#include "filebytes.h"
#include "findchild.h"

#include "app/programwindows.h"
#include "core/ui/logindialog.h"
#include "core/utilities.h"
#include "keyinput.h"
#include "testhome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file below a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), fileBytes(path));
    }
    return files;
}

// An installed program, a published update of it and the publisher's key.
struct Published
{
    void make()
    {
        QString error;
        ASSERT_TRUE(Update::generateKey(&m_privateKey, &m_publicKey, &error)) << qPrintable(error);
        m_install = m_dirs.filePath(u"安装"_s);
        m_publish = m_dirs.filePath(u"发布"_s);
        writeBytes(m_install + u"/qindral"_s, "old program");
        writeBytes(m_install + u"/lib/b.so"_s, "old library");
        writeBytes(m_install + u"/说明.txt"_s, "旧说明");
        writeBytes(m_publish + u"/qindral"_s, "new program, longer");
        writeBytes(m_publish + u"/lib/b.so"_s, "new library");
        writeBytes(m_publish + u"/lib/新增.so"_s, QByteArray(100000, 'x'));
        writeBytes(m_publish + u"/说明.txt"_s, "新说明");
        ASSERT_TRUE(Update::describeFolder(m_publish, u"1.0.0.6"_s, &m_description, &error)) << qPrintable(error);
        m_before = snapshot(m_install);
    }
    // The update as if downloaded: its files in the staging folder.
    void stage()
    {
        for (const Update::FileEntry &f : m_description.files)
            writeBytes(Update::stagingFolder(m_install) + u'/' + f.path, fileBytes(m_publish + u'/' + f.path));
    }
    QMap<QString, QByteArray> installed() const
    {
        QMap<QString, QByteArray> files = snapshot(m_install);
        for (auto it = files.begin(); it != files.end();)
            it = it.key().startsWith(u"update."_s) ? files.erase(it) : std::next(it);
        return files;
    }

    QTemporaryDir m_temp;
    QDir m_dirs{m_temp.path()};
    QByteArray m_privateKey;
    QString m_publicKey;
    QString m_install, m_publish;
    Update::Description m_description;
    QMap<QString, QByteArray> m_before;
};

class UpdateFiles : public ::testing::Test, protected Published
{
protected:
    void SetUp() override { make(); }
};

TEST(UpdateVersions, CompareByNumber)
{
    const struct
    {
        const char16_t *a, *b;
        int order;
    } cases[] = {{u"1.0.0.6", u"1.0.0.5", 1},  {u"1.0.0.5", u"1.0.0.5", 0}, {u"1.0.0.4", u"1.0.0.5", -1},
                 {u"1.0.0.10", u"1.0.0.9", 1}, {u"1.1", u"1.0.0.9", 1},     {u"1.0", u"1.0.0.0", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(Update::compareVersions(QString::fromUtf16(c.a), QString::fromUtf16(c.b)), c.order)
            << qPrintable(QString::fromUtf16(c.a));
    EXPECT_TRUE(Update::isVersion(u"1.0.0.6"_s));
    for (const QString &bad : {u""_s, u"1.0.0.0.1"_s, u"v1"_s, u"1..2"_s, u"1.0 "_s})
        EXPECT_FALSE(Update::isVersion(bad)) << qPrintable(bad);
}

TEST_F(UpdateFiles, SignedDescriptionReadsBackAndAnyChangeBreaksTheSignature)
{
    QString error;
    const QByteArray text = Update::signDescription(m_description, m_privateKey, &error);
    ASSERT_FALSE(text.isEmpty()) << qPrintable(error);
    Update::Description read;
    ASSERT_TRUE(Update::readDescription(text, m_publicKey, &read, &error)) << qPrintable(error);
    EXPECT_EQ(read.version, u"1.0.0.6"_s);
    ASSERT_EQ(read.files.size(), 4);
    EXPECT_EQ(read.files[2].path, u"qindral"_s);
    EXPECT_EQ(read.files[2].size, 19);
    EXPECT_EQ(read.files[2].sha256, fileSha256(m_publish + u"/qindral"_s));

    // A changed size, hash or version; another publisher's key.
    QByteArray bigger = text;
    ASSERT_TRUE(bigger.contains(" 19 qindral"));
    bigger.replace(" 19 qindral", " 20 qindral");
    QByteArray newer = text;
    newer.replace("version 1.0.0.6", "version 9.0.0.0");
    QByteArray otherKey;
    QString otherPublic;
    ASSERT_TRUE(Update::generateKey(&otherKey, &otherPublic, &error));
    const QByteArray foreign = Update::signDescription(m_description, otherKey, &error);
    for (const QByteArray &bad : {bigger, newer, foreign}) {
        error.clear();
        EXPECT_FALSE(Update::readDescription(bad, m_publicKey, &read, &error));
        EXPECT_TRUE(error.contains(u"签名无效"_s)) << qPrintable(error);
    }
    EXPECT_FALSE(Update::readDescription(text, u"not a key"_s, &read, &error));

    // A signed description may still not write outside the program.
    for (const QString &path : {u"../evil"_s, u"/etc/passwd"_s, u"a/../../b"_s, u"update.previous/x"_s}) {
        Update::Description evil = m_description;
        evil.files[0].path = path;
        EXPECT_FALSE(
            Update::readDescription(Update::signDescription(evil, m_privateKey, &error), m_publicKey, &read, &error))
            << qPrintable(path);
    }
}

TEST_F(UpdateFiles, GoodUpdateReplacesTheFilesAndKeepsThePreviousOnes)
{
    stage();
    ASSERT_EQ(Update::applyStaged(m_install, m_description), QString());
    EXPECT_EQ(installed(), snapshot(m_publish));
    EXPECT_FALSE(QFileInfo::exists(Update::stagingFolder(m_install)));
    EXPECT_EQ(fileBytes(Update::previousFolder(m_install) + u"/qindral"_s), "old program");
    EXPECT_EQ(fileBytes(Update::previousFolder(m_install) + u"/说明.txt"_s), "旧说明");
}

// Refused before anything is replaced: a staged file changed or missing.
TEST_F(UpdateFiles, ChangedOrMissingStagedFileIsRefusedAndNothingChanges)
{
    const struct
    {
        QString file;
        bool remove;
        QString reason;
    } cases[] = {
        {u"lib/b.so"_s, false, u"校验值不符：lib/b.so"_s},
        {u"说明.txt"_s, true, u"缺少更新文件：说明.txt"_s},
    };
    for (const auto &c : cases) {
        stage();
        const QString staged = Update::stagingFolder(m_install) + u'/' + c.file;
        if (c.remove)
            QFile::remove(staged);
        else
            writeBytes(staged, "new librarX");
        EXPECT_TRUE(Update::applyStaged(m_install, m_description).contains(c.reason)) << qPrintable(c.reason);
        EXPECT_EQ(installed(), m_before);
    }
}

// A rename that fails half-way (a folder of the update is a file here) puts
// back the files already replaced.
TEST_F(UpdateFiles, FailureHalfWayRollsBack)
{
    QDir(m_install + u"/lib"_s).removeRecursively();
    writeBytes(m_install + u"/lib"_s, "a file where the update wants a folder");
    m_before = snapshot(m_install);
    Update::Description d = m_description;
    // Replace "qindral" first, then fail on a file of "lib".
    std::swap(d.files[0], d.files[2]);
    ASSERT_EQ(d.files[0].path, u"qindral"_s);
    stage();
    const QString why = Update::applyStaged(m_install, d);
    EXPECT_TRUE(why.contains(u"无法替换文件：lib/"_s)) << qPrintable(why);
    EXPECT_EQ(installed(), m_before);
    // The update is still staged, whole, for another try.
    EXPECT_EQ(Update::checkStaged(Update::stagingFolder(m_install), d), QString());
}

// What the program does first at every start.
TEST_F(UpdateFiles, NothingStagedMeansNothingHappensAtStart)
{
    const Update::StartOutcome outcome = Update::atStart(m_install);
    EXPECT_EQ(outcome.kind, Update::StartOutcome::Nothing);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_EQ(snapshot(m_install), m_before);
}

// An installed copy (its data in ../share/qindral beside it) is the package
// manager's: even an update waiting in its folder is not put in place.
TEST_F(UpdateFiles, AnInstalledCopyIsLeftAsItIsAtStart)
{
    stage();
    ASSERT_EQ(Update::markStaged(m_install, m_description), QString());
    ASSERT_TRUE(QDir().mkpath(m_dirs.filePath(u"share/qindral/dist/sys"_s)));
    const auto before = snapshot(m_install);
    const Update::StartOutcome outcome = Update::atStart(m_install);
    EXPECT_EQ(outcome.kind, Update::StartOutcome::Nothing);
    EXPECT_EQ(snapshot(m_install), before);
    // The same folder not installed takes the update.
    ASSERT_TRUE(QDir(m_dirs.filePath(u"share"_s)).removeRecursively());
    EXPECT_EQ(Update::atStart(m_install).kind, Update::StartOutcome::Swapped);
}

TEST_F(UpdateFiles, StagedUpdateIsSwappedInAtTheNextStartAndKeptOnceConfirmed)
{
    stage();
    ASSERT_EQ(Update::markStaged(m_install, m_description), QString());
    EXPECT_EQ(installed(), m_before); // nothing replaced before the start

    const Update::StartOutcome swapped = Update::atStart(m_install);
    EXPECT_EQ(swapped.kind, Update::StartOutcome::Swapped);
    EXPECT_EQ(swapped.message, u"已更新到版本 1.0.0.6，程序将重新启动。"_s);
    EXPECT_EQ(installed(), snapshot(m_publish));
    EXPECT_FALSE(QFileInfo::exists(Update::stagingFolder(m_install)));

    // The new version's first start runs on trial until it confirms.
    EXPECT_EQ(Update::atStart(m_install).kind, Update::StartOutcome::OnTrial);
    Update::confirmStarted(m_install);
    EXPECT_EQ(Update::atStart(m_install).kind, Update::StartOutcome::Nothing);
    EXPECT_EQ(installed(), snapshot(m_publish));
    EXPECT_EQ(fileBytes(Update::previousFolder(m_install) + u"/qindral"_s), "old program");
}

TEST_F(UpdateFiles, NewVersionThatNeverConfirmsIsRolledBackAtTheStartAfter)
{
    stage();
    ASSERT_EQ(Update::markStaged(m_install, m_description), QString());
    ASSERT_EQ(Update::atStart(m_install, u"1.0.0.5"_s).kind, Update::StartOutcome::Swapped);
    ASSERT_EQ(Update::atStart(m_install).kind, Update::StartOutcome::OnTrial);
    // ... and it ends before its login window was up.
    const Update::StartOutcome outcome = Update::atStart(m_install);
    EXPECT_EQ(outcome.kind, Update::StartOutcome::RolledBack);
    EXPECT_EQ(outcome.message, u"新版本 1.0.0.6 未能正常启动，已恢复为之前的版本 1.0.0.5。"_s);
    // The old files back, the file the update added gone, no work files left.
    EXPECT_EQ(snapshot(m_install), m_before);
    EXPECT_EQ(Update::atStart(m_install).kind, Update::StartOutcome::Nothing);
}

// A start cut off in the middle of the swap (one file renamed, the others not)
// is undone at the next start.
TEST_F(UpdateFiles, SwapCutOffHalfWayIsUndoneAtTheNextStart)
{
    stage();
    QString error;
    const QByteArray text = Update::signDescription(m_description, m_privateKey, &error);
    const QByteArray body = text.left(text.indexOf("signature "));
    writeBytes(m_install + u"/update.trial"_s, "state swapping\nprevious 1.0.0.5\n" + body);
    QDir().mkpath(Update::previousFolder(m_install));
    ASSERT_TRUE(QFile::rename(m_install + u"/qindral"_s, Update::previousFolder(m_install) + u"/qindral"_s));
    ASSERT_TRUE(QFile::rename(Update::stagingFolder(m_install) + u"/qindral"_s, m_install + u"/qindral"_s));
    ASSERT_TRUE(QFile::rename(m_install + u"/说明.txt"_s, Update::previousFolder(m_install) + u"/说明.txt"_s));

    EXPECT_EQ(Update::atStart(m_install).kind, Update::StartOutcome::RolledBack);
    EXPECT_EQ(snapshot(m_install), m_before);
}

// A swap that fails (a folder of the update is a file here) or a staged file
// damaged after the download leaves the program as it was, and the update is
// dropped rather than tried at every start.
TEST_F(UpdateFiles, SwapThatFailsAtStartLeavesTheProgramAsItWas)
{
    const struct
    {
        bool libIsAFile;
        QString reason;
    } cases[] = {{true, u"无法替换文件：lib/"_s}, {false, u"校验值不符：说明.txt"_s}};
    for (const auto &c : cases) {
        if (c.libIsAFile) {
            QDir(m_install + u"/lib"_s).removeRecursively();
            writeBytes(m_install + u"/lib"_s, "a file where the update wants a folder");
        }
        const QMap<QString, QByteArray> before = snapshot(m_install);
        stage();
        ASSERT_EQ(Update::markStaged(m_install, m_description), QString());
        if (!c.libIsAFile)
            writeBytes(Update::stagingFolder(m_install) + u"/说明.txt"_s, "旧说明"); // same size, other bytes
        const Update::StartOutcome outcome = Update::atStart(m_install);
        EXPECT_EQ(outcome.kind, Update::StartOutcome::SwapFailed);
        EXPECT_TRUE(outcome.message.contains(c.reason)) << qPrintable(outcome.message);
        EXPECT_TRUE(outcome.message.endsWith(u"程序仍为原来的版本。"_s)) << qPrintable(outcome.message);
        EXPECT_EQ(snapshot(m_install), before);
        EXPECT_EQ(Update::atStart(m_install).kind, Update::StartOutcome::Nothing);
        QDir(m_install + u"/lib"_s).removeRecursively();
        QFile::remove(m_install + u"/lib"_s);
        writeBytes(m_install + u"/lib/b.so"_s, "old library");
    }
}

namespace {

int modeOf(const QString &path)
{
    return int(QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) >> 12;
}

void writeProgram(const QString &path, int exitCode)
{
    writeBytes(path, "#!/bin/sh\nexit " + QByteArray::number(exitCode) + "\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

} // namespace

// The program of an update is executable once in place, and the swap starts
// it: one that does not start is replaced by the old one before the swap ends,
// by the old program itself.
TEST_F(UpdateFiles, TheNewProgramKeepsItsModeAndOneThatCannotStartIsPutBackAtOnce)
{
    const QString program = m_install + u"/qindral"_s;
    writeProgram(program, 0);
    writeProgram(m_publish + u"/qindral"_s, 0);
    QString error;
    ASSERT_TRUE(Update::describeFolder(m_publish, u"1.0.0.6"_s, &m_description, &error)) << qPrintable(error);
    // The mode is part of what is signed.
    Update::Description read;
    ASSERT_TRUE(Update::readDescription(Update::signDescription(m_description, m_privateKey, &error), m_publicKey,
                                        &read, &error))
        << qPrintable(error);
    ASSERT_EQ(read.files[0].path, u"lib/b.so"_s);
    EXPECT_EQ(read.files[0].mode, 0);
    EXPECT_EQ(read.files[2].path, u"qindral"_s);
    EXPECT_EQ(read.files[2].mode, 0755);

    stage(); // downloaded files are written without an executable bit
    ASSERT_EQ(Update::markStaged(m_install, read), QString());
    const Update::StartOutcome swapped = Update::atStart(m_install, u"1.0.0.5"_s, program);
    ASSERT_EQ(swapped.kind, Update::StartOutcome::Swapped) << qPrintable(swapped.message);
    EXPECT_EQ(QFileInfo(program).permissions() & QFile::ExeOwner, QFile::ExeOwner);
    EXPECT_EQ(modeOf(m_install + u"/lib/b.so"_s), 06);
    Update::confirmStarted(m_install);

    // The next update's program ends with an error at once.
    const auto before = installed();
    writeProgram(m_publish + u"/qindral"_s, 3);
    writeBytes(m_publish + u"/lib/b.so"_s, "newer library");
    ASSERT_TRUE(Update::describeFolder(m_publish, u"1.0.0.7"_s, &m_description, &error)) << qPrintable(error);
    stage();
    ASSERT_EQ(Update::markStaged(m_install, m_description), QString());
    const Update::StartOutcome refused = Update::atStart(m_install, u"1.0.0.6"_s, program);
    EXPECT_EQ(refused.kind, Update::StartOutcome::SwapFailed);
    EXPECT_TRUE(refused.message.contains(u"新版本无法启动"_s)) << qPrintable(refused.message);
    EXPECT_EQ(installed(), before);
    EXPECT_EQ(QFileInfo(program).permissions() & QFile::ExeOwner, QFile::ExeOwner);
    EXPECT_EQ(Update::atStart(m_install, u"1.0.0.6"_s, program).kind, Update::StartOutcome::Nothing);
}

// A description without modes (an earlier publisher's) keeps the mode of the
// file each replaces.
TEST_F(UpdateFiles, AFileWithoutAModeKeepsTheModeOfTheFileItReplaces)
{
    writeProgram(m_install + u"/qindral"_s, 0);
    stage();
    ASSERT_EQ(Update::applyStaged(m_install, m_description), QString());
    EXPECT_EQ(QFileInfo(m_install + u"/qindral"_s).permissions() & QFile::ExeOwner, QFile::ExeOwner);
    EXPECT_EQ(QFileInfo(m_install + u"/lib/新增.so"_s).permissions() & QFile::ExeOwner, 0);
}

// An update replaces program files only: never the data of the program folder.
TEST_F(UpdateFiles, AnUpdateThatWouldWriteTheDataIsRefused)
{
    const QStringList data = {u"data/local.db"_s, u"sys/dwsz.ini"_s,           u"法律法规/宪法.txt"_s,
                              u"qindral.ini"_s,   u"视频照片/a.mp4"_s,         u"data.before-restore-1/local.db"_s,
                              u"backuplog.txt"_s, u"导出模板/谈话笔录.docx"_s, u"Temp/x"_s};
    QString error;
    for (const QString &path : data) {
        SCOPED_TRACE(qPrintable(path));
        Update::Description d = m_description;
        d.files.append({path, 1, QString(64, u'a'), 0});
        Update::Description read;
        EXPECT_FALSE(
            Update::readDescription(Update::signDescription(d, m_privateKey, &error), m_publicKey, &read, &error));
        EXPECT_TRUE(error.contains(path)) << qPrintable(error);
    }
    writeBytes(m_publish + u"/sys/dwsz.ini"_s, "[UnitInfo]\n");
    EXPECT_FALSE(Update::describeFolder(m_publish, u"1.0.0.6"_s, &m_description, &error));
    EXPECT_TRUE(error.contains(u"sys/dwsz.ini"_s)) << qPrintable(error);
    // The shipped data that new program folders get is the program's.
    QFile::remove(m_publish + u"/sys/dwsz.ini"_s);
    writeBytes(m_publish + u"/dist/sys/dwsz.ini"_s, "[UnitInfo]\n");
    EXPECT_TRUE(Update::describeFolder(m_publish, u"1.0.0.6"_s, &m_description, &error)) << qPrintable(error);
}

TEST_F(UpdateFiles, CommandLineSignsAFolderWithAKeyItMade)
{
    const QString cli = QStringLiteral(QINDRAL_BIN_DIR "/qindral-cli");
    const QString key = m_dirs.filePath(u"key.pem"_s);
    QProcess p;
    p.start(cli, {u"keygen"_s, key});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_TRUE(out.startsWith(u"public key: "_s));
    const QString publicKey = out.mid(12).trimmed();
    EXPECT_EQ(QFile(key).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // A key is never overwritten.
    p.start(cli, {u"keygen"_s, key});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);

    p.start(cli, {u"sign-update"_s, u"--key"_s, key, u"--version"_s, u"1.0.0.7"_s, m_publish});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    Update::Description read;
    QString error;
    ASSERT_TRUE(Update::readDescription(fileBytes(m_publish + u"/QDRL.inf"_s), publicKey, &read, &error))
        << qPrintable(error);
    EXPECT_EQ(read.version, u"1.0.0.7"_s);
    EXPECT_EQ(read.files.size(), 4); // QDRL.inf itself is not listed

    // A folder named relative to the working folder.
    QFile::remove(m_publish + u"/QDRL.inf"_s);
    p.setWorkingDirectory(m_dirs.path());
    p.start(cli, {u"sign-update"_s, u"--key"_s, key, u"--version"_s, u"1.0.0.8"_s, QFileInfo(m_publish).fileName()});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(Update::readDescription(fileBytes(m_publish + u"/QDRL.inf"_s), publicKey, &read, &error))
        << qPrintable(error);
    EXPECT_EQ(read.version, u"1.0.0.8"_s);
    EXPECT_EQ(read.files.size(), 4);
    EXPECT_EQ(read.files[0].path, u"lib/b.so"_s);
}

// A small HTTP server on the loopback: serves files of a folder, or what a
// test puts in place of one.
class TestServer : public QTcpServer
{
public:
    explicit TestServer(const QString &folder) : m_folder(folder)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        });
        listen(QHostAddress::LocalHost);
    }
    QString address() const { return u"http://127.0.0.1:%1/upd"_s.arg(serverPort()); }

    QMap<QString, QByteArray> replaced;  // path -> body served instead of the file
    QMap<QString, qint64> announcedSize; // path -> Content-Length sent (more than the body: cut off)
    int requests = 0;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        const QString path = QUrl::fromPercentEncoding(request.split(' ').value(1)).mid(5); // after "/upd/"
        QByteArray body;
        QByteArray status = "200 OK";
        if (replaced.contains(path))
            body = replaced.value(path);
        else if (QFileInfo(m_folder + u'/' + path).isFile())
            body = fileBytes(m_folder + u'/' + path);
        else
            status = "404 Not Found";
        const qint64 length = announcedSize.value(path, body.size());
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(length) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QString m_folder;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

class UpdateWindow : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        m_files = std::make_unique<Published>();
        m_files->make();
        const QString params = m_session->paths.localParamsFile;
        ASSERT_TRUE(writeIni(params, u"UpdateURL"_s, u"publicKey"_s, m_files->m_publicKey));
        ASSERT_TRUE(writeIni(params, u"UpdateURL"_s, u"allowHttp"_s, u"1"_s));
        m_server = std::make_unique<TestServer>(m_files->m_publish);
        ASSERT_TRUE(m_server->isListening());
    }
    void TearDown() override
    {
        m_window.reset();
        m_server.reset();
        m_files.reset();
        TestHome::TearDown();
    }
    void publish(const QString &version, const QByteArray &key)
    {
        QString error;
        Update::Description d = m_files->m_description;
        d.version = version;
        writeBytes(m_files->m_publish + u"/QDRL.inf"_s, Update::signDescription(d, key, &error));
    }
    // Types the address, presses Enter and waits for the window's answer.
    QString update(const QString &address)
    {
        m_window = std::make_unique<UpdateDialog>(*m_session, m_files->m_install);
        EXPECT_TRUE(showActive(m_window.get()));
        QLineEdit *edit = findControl<QLineEdit>(m_window.get(), u"edtUrl"_s);
        edit->setFocus();
        edit->clear();
        const qsizetype before = m_messages.shown().size();
        typeText(edit, address + u'\n');
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return m_messages.shown().size() > before + (m_expectQuestion ? 1 : 0); }, 20000));
        return m_messages.lastText();
    }

    std::unique_ptr<Published> m_files;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<UpdateDialog> m_window;
    bool m_expectQuestion = true;
};

TEST_F(UpdateWindow, GoodUpdateIsDownloadedCheckedAndInstalledAtTheNextStart)
{
    publish(u"1.0.0.6"_s, m_files->m_privateKey);
    const QString answer = update(m_server->address());
    ASSERT_GE(m_messages.shown().size(), 2);
    EXPECT_EQ(m_messages.shown()[0].text, u"发现新的版本 1.0.0.6，是否现在更新？"_s);
    EXPECT_EQ(answer, u"新版本 1.0.0.6 已下载，将在下次启动程序时安装。"_s);
    EXPECT_EQ(m_files->installed(), m_files->m_before);
    EXPECT_EQ(m_window->windowTitle(), u"系统更新"_s);
    EXPECT_EQ(readIni(m_session->paths.localParamsFile, u"updateURL"_s, u"url"_s), m_server->address());

    EXPECT_EQ(Update::atStart(m_files->m_install).kind, Update::StartOutcome::Swapped);
    QMap<QString, QByteArray> published = snapshot(m_files->m_publish);
    published.remove(u"QDRL.inf"_s);
    EXPECT_EQ(m_files->installed(), published);
}

TEST_F(UpdateWindow, EqualOrOlderVersionIsNoUpdate)
{
    m_expectQuestion = false;
    for (const QString &version : {u"1.0.0.5"_s, u"1.0.0.4"_s}) {
        publish(version, m_files->m_privateKey);
        EXPECT_EQ(update(m_server->address()), u"没有发现新的版本，您目前已经是最新版本。"_s);
        EXPECT_EQ(m_messages.shown().back().caption, u"系统提示"_s);
        EXPECT_EQ(m_files->installed(), m_files->m_before);
    }
}

// Each is refused with its reason, the window's caption says so and the
// installed program is as it was, with no download left behind.
TEST_F(UpdateWindow, RefusedUpdatesChangeNothing)
{
    QByteArray otherKey;
    QString otherPublic, error;
    ASSERT_TRUE(Update::generateKey(&otherKey, &otherPublic, &error));
    const QByteArray program = fileBytes(m_files->m_publish + u"/qindral"_s);
    QByteArray changed = program;
    changed[0] = 'N';
    const struct
    {
        QString name;
        bool signedByOther;
        QString file;
        QByteArray served;
        qint64 announced;
        QString reason;
        bool asked;
    } cases[] = {
        {u"bad signature"_s, true, {}, {}, -1, u"签名无效"_s, false},
        {u"wrong hash"_s, false, u"qindral"_s, changed, -1, u"校验值不符：qindral"_s, true},
        {u"larger than announced"_s, false, u"qindral"_s, program + "extra", -1, u"大于更新信息所述的大小：qindral"_s,
         true},
        {u"truncated"_s, false, u"qindral"_s, program.left(5), program.size(), u"qindral"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        m_server->replaced.clear();
        m_server->announcedSize.clear();
        if (!c.file.isEmpty()) {
            m_server->replaced.insert(c.file, c.served);
            if (c.announced >= 0)
                m_server->announcedSize.insert(c.file, c.announced);
        }
        publish(u"1.0.0.6"_s, c.signedByOther ? otherKey : m_files->m_privateKey);
        m_expectQuestion = c.asked;
        const QString answer = update(m_server->address());
        EXPECT_TRUE(answer.startsWith(u"更新终止："_s)) << qPrintable(answer);
        EXPECT_TRUE(answer.contains(c.reason)) << qPrintable(answer);
        EXPECT_EQ(m_window->windowTitle(), u"更新终止"_s);
        EXPECT_EQ(snapshot(m_files->m_install), m_files->m_before);
    }
}

TEST_F(UpdateWindow, PlainHttpIsRefusedUnlessAllowed)
{
    ASSERT_TRUE(writeIni(m_session->paths.localParamsFile, u"UpdateURL"_s, u"allowHttp"_s, u"0"_s));
    publish(u"1.0.0.6"_s, m_files->m_privateKey);
    m_expectQuestion = false;
    EXPECT_TRUE(update(m_server->address()).contains(u"https"_s));
    EXPECT_EQ(snapshot(m_files->m_install), m_files->m_before);
}

TEST_F(UpdateWindow, AnInstalledCopySaysItIsUpdatedByThePackageManagerAndFetchesNothing)
{
    ASSERT_TRUE(QDir().mkpath(m_files->m_dirs.filePath(u"share/qindral/dist/sys"_s)));
    publish(u"1.0.0.6"_s, m_files->m_privateKey);
    ASSERT_TRUE(writeIni(m_session->paths.localParamsFile, u"updateURL"_s, u"url"_s, m_server->address()));
    restart();
    m_window = std::make_unique<UpdateDialog>(*m_session, m_files->m_install);
    ASSERT_TRUE(showActive(m_window.get()));
    auto *notice = findControl<QLabel>(m_window.get(), u"lblInstalled"_s);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), u"本程序是作为 Debian 软件包安装的，请使用系统的软件包管理器（apt）更新。"_s);
    auto *button = findControl<QPushButton>(m_window.get(), u"btnUpdate"_s);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(findControl<QLineEdit>(m_window.get(), u"edtUrl"_s)->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Asked all the same (as by a key), it says so again.
    m_window->startUpdate();
    QTest::qWait(300);
    EXPECT_EQ(m_messages.texts(), QStringList{notice->text()});
    EXPECT_EQ(m_server->requests, 0);
    EXPECT_EQ(snapshot(m_files->m_install), m_files->m_before);
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(UpdateWindow, VersionLabelOfTheLoginWindowOpensIt)
{
    ProgramWindows windows(*m_session);
    LoginDialog login(*m_session);
    login.setUpdateWindowMaker([&windows](QWidget *parent) { return windows.makeUpdateWindow(parent); });
    ASSERT_TRUE(showActive(&login));
    QLabel *label = findControl<QLabel>(&login, u"Label4"_s);
    QTest::mouseClick(label, Qt::LeftButton);
    auto *window = qobject_cast<UpdateDialog *>(login.updateWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(window->windowTitle(), u"系统更新"_s);
    EXPECT_EQ(findControl<QPushButton>(window, u"btnUpdate"_s)->text(), u"更新"_s);
    EXPECT_EQ(findControl<QPushButton>(window, u"btnClose"_s)->text(), u"关闭"_s);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(login.updateWindow(), window); // the same window again
}

} // namespace

// The check the swap runs: the real program ends at once with 0, touching
// nothing (the updates of every later version depend on it).
TEST(UpdateStartCheck, TheProgramPassesItWithoutTouchingItsFolder)
{
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QINDRAL_HOME"_s, home.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QINDRAL_BIN_DIR "/qindral"), {Update::startCheckOption()});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}
