#pragma once

#include "platform/memory.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <sys/resource.h>

// The process's peak resident memory so far, in MB.
inline double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs the benchmarks named on the command line with a GUI application on the offscreen
// platform (painters and fonts need one); prepare() makes the benchmark's files before any
// timing starts.
inline int RunOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& prepare) {
    LimitHeapGrowth(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
