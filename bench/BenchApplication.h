#pragma once

#include "common/Common.h"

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

private:
    static void PreparePlatform()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication mApp;
    QTemporaryDir mDocuments;
};
