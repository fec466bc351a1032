#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

// Runs the benchmarks of this executable inside an application object of type
// App, on the offscreen platform unless QT_QPA_PLATFORM names another.
template <typename App> int runBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
