#include "voice/SoundSeam.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Set from the test's thread, run on the sound thread.
QMutex gMutex;
SoundSeam::Hook gBeforeSinkDeleted;

} // namespace

void SoundSeam::SetBeforeSinkDeleted(Hook hook)
{
    const QMutexLocker lock(&gMutex);
    gBeforeSinkDeleted = std::move(hook);
}

void SoundSeam::BeforeSinkDeleted()
{
    Hook hook;
    {
        const QMutexLocker lock(&gMutex);
        hook = gBeforeSinkDeleted;
    }
    if (hook)
        hook();
}
