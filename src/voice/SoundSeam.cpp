/*
 * Keeps the two test settings in file-level globals behind one mutex, so a test's thread can set
 * them while the sound thread reads them.
 */
#include "voice/SoundSeam.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Set from the test's thread, read on the sound thread.
QMutex gMutex;
SoundSeam::Hook gBeforeSinkDeleted;
std::optional<SoundOutput::Phase> gFailedStart;

} // namespace

void SoundSeam::SetBeforeSinkDeleted(Hook hook)
{
    const QMutexLocker lock(&gMutex);
    gBeforeSinkDeleted = std::move(hook);
}

void SoundSeam::BeforeSinkDeleted()
{
    // The hook is copied under the lock and run after it is released, so a hook that calls
    // SetBeforeSinkDeleted does not block on the mutex.
    Hook hook;
    {
        const QMutexLocker lock(&gMutex);
        hook = gBeforeSinkDeleted;
    }
    if (hook)
        hook();
}

void SoundSeam::SetFailedStart(std::optional<SoundOutput::Phase> phase)
{
    const QMutexLocker lock(&gMutex);
    gFailedStart = phase;
}

std::optional<SoundOutput::Phase> SoundSeam::FailedStart()
{
    const QMutexLocker lock(&gMutex);
    return gFailedStart;
}
