#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

// Every file opened in a folder while the watch lives, with its permissions
// at the moment it was opened. Each opening waits until the watch has looked
// at the file, so what the watch records is what another user opening the
// file at that moment would have been given, however fast the opener goes on
// to change it. The system lets only the super-user watch this way.
class OpenWatch
{
public:
    struct Opened
    {
        QString name; // the file's name in the folder when it was opened
        uint mode = 0; // its permission bits then
    };

    explicit OpenWatch(const QString &folder)
    {
        mGroup = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (mGroup < 0) {
            mProblem = Reason("fanotify_init");
            return;
        }
        mStop = eventfd(0, EFD_CLOEXEC);
        if (mStop < 0
            || fanotify_mark(mGroup, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                   QFile::encodeName(folder).constData())
                != 0) {
            mProblem = Reason("fanotify_mark");
            return;
        }
        mListener = std::thread([this] { Listen(); });
    }
    ~OpenWatch()
    {
        Stop();
        if (mStop >= 0)
            ::close(mStop);
        // Closing the group lets any opening still waiting go on.
        if (mGroup >= 0)
            ::close(mGroup);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    // Why the folder is not watched ("" while it is); `denied` when only the
    // lack of privilege stands in the way.
    const QString &Problem() const { return mProblem; }
    bool Denied() const { return mDenied; }

    // Ends the watch and gives every opening it saw, in order.
    QList<Opened> Stop()
    {
        if (mListener.joinable()) {
            const quint64 one = 1;
            if (::write(mStop, &one, sizeof one) != sizeof one)
                qFatal("the watch could not be stopped");
            mListener.join();
        }
        const std::lock_guard<std::mutex> lock(mMutex);
        return mOpened;
    }

private:
    QString Reason(const char *call)
    {
        mDenied = errno == EPERM;
        return QStringLiteral("%1: %2").arg(
            QLatin1String(call), QString::fromLocal8Bit(std::strerror(errno)));
    }

    void Listen()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        pollfd waits[2] = {{mGroup, POLLIN, 0}, {mStop, POLLIN, 0}};
        for (;;) {
            if (::poll(waits, 2, -1) < 0 && errno != EINTR)
                return;
            if (waits[1].revents != 0)
                return;
            if (waits[0].revents == 0)
                continue;
            const ssize_t got = ::read(mGroup, buffer, sizeof buffer);
            if (got <= 0)
                continue;
            auto *event = reinterpret_cast<fanotify_event_metadata *>(buffer);
            for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left))
                Look(*event);
        }
    }

    void Look(const fanotify_event_metadata &event)
    {
        if (event.fd < 0)
            return;
        struct stat status = {};
        const bool seen = ::fstat(event.fd, &status) == 0;
        char path[4096] = {};
        const QByteArray link = QByteArray("/proc/self/fd/") + QByteArray::number(event.fd);
        const ssize_t length = ::readlink(link.constData(), path, sizeof path - 1);
        if (seen && length > 0) {
            const std::lock_guard<std::mutex> lock(mMutex);
            mOpened.append({QFileInfo(QFile::decodeName(QByteArray(path, length))).fileName(),
                uint(status.st_mode & 07777)});
        }
        const fanotify_response allow {event.fd, FAN_ALLOW};
        if (::write(mGroup, &allow, sizeof allow) != sizeof allow)
            qFatal("an opening watched could not be let go on");
        ::close(event.fd);
    }

    int mGroup = -1;
    int mStop = -1;
    QString mProblem;
    bool mDenied = false;
    std::thread mListener;
    std::mutex mMutex;
    QList<Opened> mOpened;
};
