#pragma once

#include "common/Common.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

// The window benchmarks' application: drawn off screen unless a platform is
// named, with a Documents folder of its own so no run touches the user's
// preference files.
class BenchApplication
{
public:
    BenchApplication(int &argc, char **argv)
        : mApp((PreparePlatform(), argc), argv)
    {
        Common::OverrideDocumentsFolder(mDocuments.path());
        Common::InitGlobals();
    }

    // A benchmark program's main: the application, then every benchmark asked for.
    static int RunBenchmarks(int argc, char **argv)
    {
        BenchApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }

private:
    static void PreparePlatform()
    {
        // As the program itself runs.
        Common::KeepLargeBuffersInHeap();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication mApp;
    QTemporaryDir mDocuments;
};
