#include "core/programfolder.h"
#include "core/sysshare.h"
#include "core/ui/application.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);

    const QStringList args = QApplication::arguments();
    const QString exeDir = QApplication::applicationDirPath();
    const QString home = ProgramFolder::resolve(args, exeDir);
    const ProgramFolder::SeedResult seeded = ProgramFolder::seed(home, ProgramFolder::shippedDataDir(exeDir));
    for (const QString &f : seeded.failed)
        std::fprintf(stderr, "cannot install %s\n", qUtf8Printable(f));
    if (args.contains(QStringLiteral("--seed-only")))
        return seeded.failed.isEmpty() ? 0 : 1;

    const QString baseName = QFileInfo(QApplication::applicationFilePath()).completeBaseName();
    Tdm_share share(home, localParamsFilePath(home, baseName));

    QLabel placeholder(QStringLiteral("Qindral — ") + share.unitName);
    placeholder.setMinimumSize(480, 240);
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.show();
    return QApplication::exec();
}
