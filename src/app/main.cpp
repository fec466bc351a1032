#include "core/database.h"
#include "core/programfolder.h"
#include "core/sysshare.h"
#include "core/ui/MainNew.h"
#include "core/ui/XTDL.h"
#include "core/ui/application.h"
#include "core/ui/mainentries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    setUpApplication(app);

    const QStringList args = QApplication::arguments();
    const QString exeDir = QApplication::applicationDirPath();
    const QString home = ProgramFolder::resolve(args, exeDir);
    const ProgramFolder::SeedResult seeded = ProgramFolder::seed(home, ProgramFolder::shippedDataDir(exeDir));
    for (const QString &f : seeded.failed)
        std::fprintf(stderr, "cannot install %s\n", qUtf8Printable(f));

    const QString baseName = QFileInfo(QApplication::applicationFilePath()).completeBaseName();
    Tdm_share share(home, localParamsFilePath(home, baseName));

    // A program folder without a database gets one at its first start.
    bool databaseReady = true;
    if (!QFileInfo::exists(share.databaseFile())) {
        QString error;
        databaseReady = createProgramDatabase(share.databaseFile(), share.initialPassword(), &error);
        if (!databaseReady)
            std::fprintf(stderr, "cannot create the database: %s\n", qUtf8Printable(error));
    }
    if (args.contains(QStringLiteral("--seed-only")))
        return seeded.failed.isEmpty() && databaseReady ? 0 : 1;

    registerProgramWindows();
    int result = 0;
    {
        TfrmXTDL login(share);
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

    TfrmMainNew mainWindow(share);
    mainWindow.show();
    return QApplication::exec();
}
