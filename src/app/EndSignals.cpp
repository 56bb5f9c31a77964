#include "app/EndSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Read end, write end; -1 until Catch.
int gPipe[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only what is safe inside a signal handler: one write, errno kept. A full
// pipe drops the byte, which loses nothing, since one byte already waits.
void Note(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void EndSignals::Catch()
{
    if (gPipe[0] >= 0)
        return;
    // Neither end reaches a program the workbench starts, and neither blocks:
    // the handler must never wait, nor the window thread on an empty pipe.
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // A system call the signal interrupts goes on, so a save in the middle of
    // a write does not fail for it.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

void EndSignals::Watch(QObject *context, const std::function<void()> &end)
{
    if (gPipe[0] < 0)
        return;
    auto *notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [end] {
        char bytes[16];
        bool noted = false;
        while (read(gPipe[0], bytes, sizeof bytes) > 0)
            noted = true;
        if (noted)
            end();
    });
}
