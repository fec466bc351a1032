#include "admin/update.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/serverdatabase.h"
#include "core/session.h"
#include "core/startuprepair.h"
#include "core/ui/application.h"
#include "core/ui/logindialog.h"
#include "documents/ui/lokruntime.h"
#include "office/officefonts.h"
#include "printing/bundledfonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Installs what the program folder lacks of the shipped data, and restores
// ini files left empty or cut from their factory copies.
bool seedFolder(const QString &home, const QString &exeDir)
{
    const QString shipped = ProgramFolder::shippedDataDir(exeDir);
    const ProgramFolder::SeedResult seeded = ProgramFolder::seed(home, shipped);
    for (const QString &f : seeded.failed)
        std::fprintf(stderr, "cannot install %s\n", qUtf8Printable(f));
    for (const QString &m : ProgramFolder::repairDamaged(home, shipped).messages)
        showMessage({QStringLiteral("提示"), m, MsgIcon::Warning, MsgButtons::Ok});
    return seeded.failed.isEmpty();
}

// A restore or a backup that was interrupted is finished or undone before
// anything reads the program folder, and what holds data is made the owner's
// alone. False when the program must not start.
bool repairFolder(const QString &home, const QString &localParams, bool withWindows)
{
    const StartupRepair repaired = repairProgramFolderAtStart(home, localParams);
    for (const QString &m : repaired.messages) {
        if (withWindows)
            showMessage({u"提示"_s, m, repaired.ok ? MsgIcon::Warning : MsgIcon::Error, MsgButtons::Ok});
        else
            std::fprintf(stderr, "%s\n", qUtf8Printable(m));
    }
    return repaired.ok;
}

// A program folder without a database gets one at its first start; one that
// an interrupted first start left incomplete is set aside and built anew.
bool prepareDatabase(const Session &session, bool withWindows)
{
    QString notice;
    QString error;
    const bool ok = ensureSessionDatabase(session, &notice, &error);
    if (!notice.isEmpty()) {
        if (withWindows)
            showMessage({u"提示"_s, notice, MsgIcon::Warning, MsgButtons::Ok});
        else
            std::fprintf(stderr, "%s\n", qUtf8Printable(notice));
    }
    if (!ok)
        std::fprintf(stderr, "cannot create the database: %s\n", qUtf8Printable(error));
    return ok;
}

QString localParamsOf(const QString &home)
{
    return localParamsFilePath(home, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

// An update staged by the update window is put in place before anything is
// loaded, and a new version that never confirmed its start is rolled back.
// True when this process ends here because the program starts anew.
bool takeUpdate(const QString &exeDir, const QString &exe, bool *onTrial)
{
    const Update::StartOutcome outcome = Update::atStart(exeDir, Update::programVersion(), exe);
    *onTrial = outcome.kind == Update::StartOutcome::OnTrial;
    switch (outcome.kind) {
    case Update::StartOutcome::Nothing:
    case Update::StartOutcome::OnTrial:
        return false;
    case Update::StartOutcome::SwapFailed:
    case Update::StartOutcome::RollbackFailed:
        showMessage({u"系统提示"_s, outcome.message, MsgIcon::Warning, MsgButtons::Ok});
        return false;
    case Update::StartOutcome::RolledBack:
    case Update::StartOutcome::Swapped:
        break;
    }
    if (outcome.kind == Update::StartOutcome::RolledBack)
        showMessage({u"系统提示"_s, outcome.message, MsgIcon::Warning, MsgButtons::Ok});
    // The files are another version now: it is that one that runs.
    if (!QProcess::startDetached(exe, QCoreApplication::arguments().mid(1)))
        showMessage({u"系统提示"_s, u"请重新启动程序。"_s, MsgIcon::Information, MsgButtons::Ok});
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    // Seeding a program folder needs no windows (and no display).
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--seed-only") == 0) {
            QCoreApplication app(argc, argv);
            const QString exeDir = QCoreApplication::applicationDirPath();
            const QString home = ProgramFolder::resolve(QCoreApplication::arguments(), exeDir);
            if (!repairFolder(home, localParamsOf(home), false))
                return 1;
            const bool seeded = seedFolder(home, exeDir);
            const Session session(home, localParamsOf(home));
            return seeded && prepareDatabase(session, false) ? 0 : 1;
        }
    }

    QApplication app(argc, argv);
    setUpApplication(app);
    // The check an update's swap runs: the program and its libraries load.
    if (QApplication::arguments().contains(Update::startCheckOption()))
        return 0;
    const QString exeDir = QApplication::applicationDirPath();
    bool onTrial = false;
    if (takeUpdate(exeDir, QApplication::applicationFilePath(), &onTrial))
        return 0;
    Printing::loadBundledFonts(exeDir);
    // Before the word processor loads: it and the LibreOffice it starts draw
    // the official names with the shipped faces.
    OfficeFonts::registerFonts(Printing::bundledFontsDir(exeDir), {}, nullptr);
    const QString home = ProgramFolder::resolve(QApplication::arguments(), exeDir);
    if (!repairFolder(home, localParamsOf(home), true))
        return 1;
    seedFolder(home, exeDir);
    Session session(home, localParamsOf(home));
    prepareDatabase(session, true);

    ProgramWindows windows(session);
    int result = 0;
    {
        LoginDialog login(session);
        login.setUpdateWindowMaker([&windows](QWidget *parent) { return windows.makeUpdateWindow(parent); });
        // A freshly installed version has started properly once its login
        // window is up.
        if (onTrial)
            QTimer::singleShot(0, &login, [&exeDir] { Update::confirmStarted(exeDir); });
        // Start-up measurement (bench/login.cpp): report when the login window
        // is up and close it at once.
        if (qEnvironmentVariableIsSet("QINDRAL_STARTUP_PROBE")) {
            QTimer::singleShot(0, &login, [&login, &sinceStart] {
                std::fprintf(stderr, "login-shown-ms %lld visible %d\n", static_cast<long long>(sinceStart.elapsed()),
                             int(login.isVisible()));
                login.reject();
            });
        }
        result = login.exec();
    }
    if (result != QDialog::Accepted)
        return 0;

    windows.mainWindow().show();
    // The document editor's engine starts while the user looks around, so
    // that the first document opens at once.
    LokRuntime::startWhenIdle(3000);
    return QApplication::exec();
}
