#pragma once

#include <QDir>
#include <QStringList>

#include <csignal>

#include <sys/resource.h>

// A card with room for no file longer than `bytes` while the guard lives: the
// process's file-size limit is lowered and the signal a write past it would
// raise is ignored, so such a write fails with "File too large" (EFBIG), as a
// write onto a full card fails with "No space left on device". No privilege is
// needed, and the super-user is bound by the limit too. The limit holds for
// every file the process writes, so the guard spans the save under test only.
class FullCard
{
public:
    explicit FullCard(rlim_t bytes)
    {
        mHeld = getrlimit(RLIMIT_FSIZE, &mBefore) == 0;
        rlimit lowered = mBefore;
        lowered.rlim_cur = bytes;
        mHeld = mHeld && (mBefore.rlim_max == RLIM_INFINITY || bytes <= mBefore.rlim_max)
            && setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FullCard()
    {
        if (mHeld)
            setrlimit(RLIMIT_FSIZE, &mBefore);
        std::signal(SIGXFSZ, mSignal);
    }
    FullCard(const FullCard &) = delete;
    FullCard &operator=(const FullCard &) = delete;

    bool holds() const { return mHeld; }

    // The reason a write past the limit gives.
    static QString Reason() { return QStringLiteral("File too large"); }

    // Every entry of a folder, hidden ones included: a save that failed
    // leaves no temporary file behind.
    static QStringList Entries(const QString &folder)
    {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    rlimit mBefore {};
    bool mHeld = false;
    void (*mSignal)(int) = SIG_DFL;
};
