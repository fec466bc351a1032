#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// What a run of this test executable in a child process gave.
struct ChildRun
{
    bool finished = false; // within five minutes
    int exitCode = -1;
    QString output; // standard output and error, merged
};

// Runs the disabled tests of this executable that gtestFilter names in a child
// process whose offscreen platform has one screen of the given size, with
// QT_SCALE_FACTOR set to scale unless it is empty.
inline ChildRun runOnOffscreenScreen(const QString &gtestFilter, QSize screen, const QString &scale = {})
{
    ChildRun run;
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return run;
    f.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                .arg(screen.width())
                .arg(screen.height())
                .toUtf8());
    f.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    if (!scale.isEmpty())
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + gtestFilter});
    run.finished = child.waitForFinished(300000);
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAll());
    return run;
}
