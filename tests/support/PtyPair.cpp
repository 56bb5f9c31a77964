/*
 * Opens a pseudo-terminal pair, puts the terminal into raw mode and makes the master non-blocking;
 * on failure both descriptors are -1 and the error text is kept. CloseMaster can end the master
 * early and may be called more than once, as it resets the descriptor to -1.
 */
#include "support/PtyPair.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[256] = {};
    if (openpty(&mMaster, &mSlave, name, nullptr, nullptr) != 0) {
        mError = QStringLiteral("openpty failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        mMaster = mSlave = -1;
        return;
    }
    // Raw on both ends, so nothing is echoed or translated before the port is opened.
    termios raw {};
    if (tcgetattr(mSlave, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(mSlave, TCSANOW, &raw);
    }
    fcntl(mMaster, F_SETFL, fcntl(mMaster, F_GETFL) | O_NONBLOCK);
    mSlavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    CloseMaster();
    if (mSlave >= 0)
        ::close(mSlave);
}

void PtyPair::CloseMaster()
{
    if (mMaster >= 0)
        ::close(mMaster);
    mMaster = -1;
}
