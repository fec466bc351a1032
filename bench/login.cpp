// Start-up and login on a database of 100,000 transcripts:
//  - BM_ProcessStartToLoginWindow: the program binary started as a new process
//    until its login window is shown (the process reports and closes it);
//    wall time of the whole process and the time the process measured itself.
//  - BM_LoginToMainWindow: pressing "登录" until the main window is shown, with
//    the schema up to date (every later start) and with a version change (the
//    first start after an update, which runs the whole upgrade).
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "common/benchmain.h"
#include "common/sampletranscripts.h"
#include "core/database.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/ui/logindialog.h"
#include "core/ui/programexit.h"
#include "core/utilities.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTranscripts = 100000;

struct Fixture
{
    QTemporaryDir dir;

    Fixture()
    {
        ProgramFolder::seed(dir.path(), QStringLiteral(QINDRAL_DIST_DIR));
        Session session(dir.path(), dir.filePath(u"qindral.ini"_s));
        QString error;
        if (!startSessionDatabase(session, &error))
            qFatal("%s", qPrintable(error));
        const QString body =
            QString(u"问：请你谈一谈你的工作经历。\r\n答：我于2001年参加工作，先后在某某局工作。\r\n"_s).repeated(6);
        insertSampleTranscripts(session.database(), kTranscripts, body,
                                [](int i) { return i % 3 ? u"admin"_s : u"0001"_s; });
    }

    QString unitInfo() const { return dir.filePath(u"sys/dwsz.ini"_s); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ProcessStartToLoginWindow(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString exe = QCoreApplication::applicationDirPath() + u"/../qindral"_s;
    if (!QFileInfo::exists(exe)) {
        state.SkipWithError("program binary not built");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"QINDRAL_STARTUP_PROBE"_s, u"1"_s);
    double selfMeasured = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(exe, {u"--home"_s, f.dir.path()});
        if (!p.waitForFinished(30000)) {
            state.SkipWithError("program did not finish");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        const qsizetype at = err.indexOf(u"login-shown-ms "_s);
        if (at < 0) {
            state.SkipWithError("no report from the program");
            return;
        }
        selfMeasured += err.mid(at + 15).section(u' ', 0, 0).toDouble();
    }
    state.counters["in_process_ms"] = benchmark::Counter(selfMeasured / double(state.iterations()));
}
BENCHMARK(BM_ProcessStartToLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Arg 0: schema level equal to the program version; 1: different (upgrade runs).
void BM_LoginToMainWindow(benchmark::State &state)
{
    Fixture &f = fixture();
    static bool registered = false;
    if (!registered) {
        setEndProgramHandler([] {});
        registered = true;
    }
    for (auto _ : state) {
        state.PauseTiming();
        writeIni(f.unitInfo(), u"UnitInfo"_s, u"ver"_s, state.range(0) ? u"标准版v2018"_s : u"标准版v2019110703BZ"_s);
        auto session = std::make_unique<Session>(f.dir.path(), f.dir.filePath(u"qindral.ini"_s));
        auto login = std::make_unique<LoginDialog>(*session);
        login->show();
        QApplication::processEvents();
        login->findChild<QLineEdit *>(u"edtUserNo"_s)->setText(u"admin"_s);
        login->findChild<QLineEdit *>(u"edtPass"_s)->setText(u"907318"_s);
        state.ResumeTiming();

        login->findChild<QPushButton *>(u"btnLogin"_s)->click();
        if (login->result() != QDialog::Accepted) {
            state.SkipWithError("login failed");
            return;
        }
        auto windows = std::make_unique<ProgramWindows>(*session);
        windows->mainWindow().show();
        QApplication::processEvents();

        state.PauseTiming();
        windows.reset();
        login.reset();
        session.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginToMainWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
