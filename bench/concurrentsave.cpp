// Ten workstations saving new transcripts into one database at the same time:
// saves per second, and a check that no transcript number was given twice.
//   bench_concurrentsave [--seconds N] [--processes N]     (defaults: 10 s, 10)
// The engine as the other benchmarks take it: QINDRAL_BENCH_PG_URL names the
// PostgreSQL server, SQLite without it. Each process is this program started
// again with QINDRAL_SAVER_DATABASE set (the session's connection string).
#include "authoring/transcriptstore.h"
#include "common/benchengine.h"
#include "core/database.h"
#include "core/programfolder.h"
#include "core/serverdatabase.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One workstation: saves new transcripts until the time is up, printing each number.
int saver(const QString &connectionString, const QString &name, int seconds)
{
    QString error;
    if (!Db::openConnection(u"saver"_s, settingsOfConnectionString(connectionString), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSqlDatabase db = QSqlDatabase::database(u"saver"_s, false);
    const QString body = u"问：请你谈一谈你的工作经历。\n答：我于2001年参加工作，2010年起任科长。\n"_s.repeated(40);
    QDeadlineTimer deadline(qint64(seconds) * 1000);
    int failures = 0;
    for (int i = 0; !deadline.hasExpired(); ++i) {
        TranscriptStore::SaveRequest request;
        request.transcript.title = u"关于与"_s + name + u"谈话的笔录"_s;
        request.transcript.category = u"谈话笔录"_s;
        request.transcript.subject.name = name + QString::number(i);
        request.transcript.setStoredBody(body);
        request.adminNo = u"110101"_s;
        request.loginUserNo = name;
        // A new day every 200 saves keeps the day's numbers within three digits.
        request.now = QDateTime(QDate(2026, 3, 9).addDays(i / 200), QTime(10, 30));
        const TranscriptStore::SaveOutcome outcome = TranscriptStore::save(db, request);
        if (outcome.ok)
            std::printf("SAVED %s\n", qPrintable(outcome.transcriptNo));
        else if (++failures <= 3)
            std::fprintf(stderr, "FAILED %s\n", qPrintable(outcome.error));
    }
    std::printf("FAILURES %d\n", failures);
    db = QSqlDatabase();
    Db::closeConnection(u"saver"_s);
    return 0;
}

int intOption(const QStringList &args, const QString &name, int def)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : def;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = std::max(1, intOption(args, u"--seconds"_s, 10));
    const int processes = std::max(1, intOption(args, u"--processes"_s, 10));
    const QString database = qEnvironmentVariable("QINDRAL_SAVER_DATABASE");
    if (!database.isEmpty())
        return saver(database, qEnvironmentVariable("QINDRAL_SAVER_NAME"), seconds);

    QTemporaryDir dir;
    ProgramFolder::seed(dir.path(), QStringLiteral(QINDRAL_DIST_DIR));
    const QString ini = dir.filePath(u"qindral.ini"_s);
    BenchEngine engine(ini);
    QString connectionString;
    {
        Session session(dir.path(), ini);
        QString error;
        if (!startSessionDatabase(session, &error))
            qFatal("%s", qPrintable(error));
        connectionString = session.connection.connectionString;
    }

    std::vector<std::unique_ptr<QProcess>> savers;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QINDRAL_SAVER_DATABASE"_s, connectionString);
        env.insert(u"QINDRAL_SAVER_NAME"_s, u"ws"_s + QString::number(i + 1));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {u"--seconds"_s, QString::number(seconds)});
        savers.push_back(std::move(p));
    }
    QStringList numbers;
    int failures = 0;
    int stopped = 0;
    for (auto &p : savers) {
        if (!p->waitForFinished(qint64(seconds) * 1000 + 120000))
            qFatal("a saving process did not finish");
        if (p->exitCode() != 0)
            ++stopped; // it could not open the database
        for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(u"SAVED "_s))
                numbers.append(line.mid(6).trimmed());
            else if (line.startsWith(u"FAILURES "_s))
                failures += line.mid(9).toInt();
        }
    }
    const double elapsed = clock.elapsed() / 1000.0;
    const QSet<QString> distinct(numbers.cbegin(), numbers.cend());
    Session session(dir.path(), ini);
    QString error;
    if (!startSessionDatabase(session, &error))
        qFatal("%s", qPrintable(error));
    const qlonglong rows = Db::scalar(session.database(), u"select count(*) from thxx"_s).toLongLong();
    const qlonglong distinctRows =
        Db::scalar(session.database(), u"select count(distinct AJBH) from thxx"_s).toLongLong();
    session.connection.drop();

    std::printf("%s: %d processes (%d could not open the database), %d s: %lld saves, %.1f saves/s, %d failed "
                "saves\n",
                engine.onServer() ? "PostgreSQL" : "SQLite", processes, stopped, seconds, qlonglong(numbers.size()),
                numbers.size() / elapsed, failures);
    const bool unique = distinct.size() == numbers.size() && rows == numbers.size() && distinctRows == rows;
    std::printf("numbers given twice: %s (%lld rows, %lld distinct numbers)\n", unique ? "none" : "YES", rows,
                distinctRows);
    return unique ? 0 : 1;
}
