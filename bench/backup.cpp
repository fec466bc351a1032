// Backup and restore of a whole program folder, side by side with `cp -a` of
// the same folder, in one run:
//
//     build/bench/bench_backup [--db-mb 200] [--files 500] [--file-kb 2048] [--runs 1]
//
// The folder holds a database of about --db-mb MB and --files recordings of
// --file-kb KB each. Every run times `cp -a` of the folder, the backup (copy,
// database snapshot and integrity check, SHA-256 of every file, the checksum
// list) and the restore of that backup (check of every file against the list,
// the database check, the copy beside the current folders and the swap); the
// fastest run of each is reported with its ratio to `cp -a`. The page cache is
// written back before each step and not after it, for all three alike. The
// backup and the restore end by syncing what they wrote; `cp -a` does not, so
// `cp -a` followed by `sync` is timed as well and each gets its ratio to that
// too.
#include "admin/backup.h"
#include "admin/restore.h"
#include "common/sampletranscripts.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/programfolder.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct Options
{
    int databaseMb = 200;
    int files = 500;
    int fileKb = 2048;
    int runs = 1;
};

Options parse(const QStringList &args)
{
    Options o;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const int value = args[i + 1].toInt();
        if (args[i] == u"--db-mb")
            o.databaseMb = value;
        else if (args[i] == u"--files")
            o.files = value;
        else if (args[i] == u"--file-kb")
            o.fileKb = value;
        else if (args[i] == u"--runs")
            o.runs = qMax(1, value);
    }
    return o;
}

qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void makeProgramFolder(const QString &home, const Options &o)
{
    ProgramFolder::seed(home, QStringLiteral(QINDRAL_DIST_DIR));
    {
        Session session(home, home + u"/qindral.ini"_s);
        QString error;
        if (!startSessionDatabase(session, &error))
            qFatal("%s", qPrintable(error));
        // Transcripts of about 64 KB of text each up to the database size.
        const QString line = u"问：请你谈一谈你的工作经历。\r\n答：我于2001年参加工作，先后在某某局工作。\r\n"_s;
        const QString body = line.repeated(64 * 1024 / (line.size() * 3) + 1);
        const int count = int(qint64(o.databaseMb) * 1024 * 1024 / (body.size() * 3));
        insertSampleTranscripts(session.database(), count, body, [](int) { return u"admin"_s; });
        session.connection.drop();
    }
    // Recordings: incompressible bytes, as real audio and video are.
    QByteArray chunk(o.fileKb * 1024, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : chunk) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    for (int i = 0; i < o.files; ++i) {
        const QString folder = home + u"/视频照片/%1"_s.arg(i / 50);
        QDir().mkpath(folder);
        QFile f(folder + u"/谈话%1.mp4"_s.arg(i));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(f.fileName()));
        chunk[0] = char(i);
        f.write(chunk);
    }
}

// Writes back what earlier steps left in the page cache, so that no step pays
// for the one before it.
void settle()
{
    QProcess::execute(u"sync"_s, {});
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());
    QTemporaryDir work;
    const QString home = work.filePath(u"程序"_s);
    std::fprintf(stderr, "preparing the program folder...\n");
    makeProgramFolder(home, o);
    const qint64 bytes = folderBytes(home);
    std::printf("program folder: %.0f MB (database %.0f MB, %d recordings of %d KB)\n", double(bytes) / 1048576.0,
                double(QFileInfo(home + u"/data/local.db"_s).size()) / 1048576.0, o.files, o.fileKb);

    double cp = std::numeric_limits<double>::max(), cpSync = cp, backup = cp, restore = cp;
    for (int run = 0; run < o.runs; ++run) {
        const QString copies = work.filePath(u"副本%1"_s.arg(run));
        QDir().mkpath(copies);

        QElapsedTimer t;
        settle();
        t.start();
        if (QProcess::execute(u"cp"_s, {u"-a"_s, home, copies + u"/cp"_s}) != 0)
            qFatal("cp -a failed");
        cp = std::min(cp, seconds(t));
        settle();
        cpSync = std::min(cpSync, seconds(t));
        QDir(copies + u"/cp"_s).removeRecursively();

        settle();
        t.start();
        const BackupResult made =
            backupProgramFolder(home, copies, Clock::now().addSecs(run), [](const BackupProgress &) { return true; });
        backup = std::min(backup, seconds(t));
        if (made.status != BackupResult::Status::Done)
            qFatal("backup failed: %s", qPrintable(made.error));

        settle();
        t.start();
        const RestoreResult back =
            restoreProgramFolder(home, made.backupFolder, [](const RestoreProgress &) { return true; });
        restore = std::min(restore, seconds(t));
        if (!back.ok)
            qFatal("restore failed: %s %s", qPrintable(back.folder), qPrintable(back.error));
        QDir(copies).removeRecursively();
    }
    const double mb = double(bytes) / 1048576.0;
    std::printf("%-10s %8.2f s %8.0f MB/s\n", "cp -a", cp, mb / cp);
    std::printf("%-10s %8.2f s %8.0f MB/s\n", "cp -a+sync", cpSync, mb / cpSync);
    std::printf("%-10s %8.2f s %8.0f MB/s %6.2fx cp -a %6.2fx cp -a+sync\n", "backup", backup, mb / backup, backup / cp,
                backup / cpSync);
    std::printf("%-10s %8.2f s %8.0f MB/s %6.2fx cp -a %6.2fx cp -a+sync\n", "restore", restore, mb / restore,
                restore / cp, restore / cpSync);
    return 0;
}
