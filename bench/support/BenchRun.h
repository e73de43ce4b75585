#pragma once

// Runs the benchmarks of a binary in an application of type `Application`
// (a QApplication) on the offscreen platform (unless another is chosen),
// with the settings, data and runtime folders moved to a temporary folder so
// that no run reads or writes the user's files or meets a running editor.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace morwick::bench {

template <typename Application = QApplication>
int runBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace morwick::bench
