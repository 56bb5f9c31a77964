#include "link/ServoLink.h"

#include "link/ServoPacket.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ServoLink::ServoLink(QObject *parent)
    : QObject(parent)
    , mPort(new QSerialPort(this))
    , mStallTimer(new QTimer(this))
{
    mStallTimer->setSingleShot(true);
    connect(mStallTimer, &QTimer::timeout, this, &ServoLink::OnStall);
    connect(mPort, &QSerialPort::readyRead, this, &ServoLink::DataAvailable);
    connect(mPort, &QSerialPort::errorOccurred, this,
        [this](QSerialPort::SerialPortError error) { OnError(error); });
}

ServoLink::~ServoLink()
{
    Close();
}

QStringList ServoLink::PortNames()
{
    QStringList names;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        names.append(port.portName());
    return names;
}

bool ServoLink::Open(const QString &portName, int baudRate)
{
    mError.clear();
    if (mPort->isOpen()) {
        mError = QStringLiteral("The port is already open.");
        return false;
    }
    if (portName.trimmed().isEmpty()) {
        mError = QStringLiteral("No serial port is selected.");
        return false;
    }
    mPort->setPortName(portName);
    mPort->setBaudRate(baudRate);
    mPort->setDataBits(QSerialPort::Data8);
    mPort->setParity(QSerialPort::NoParity);
    mPort->setStopBits(QSerialPort::OneStop);
    mPort->setFlowControl(QSerialPort::NoFlowControl);
    mOpening = true;
    const bool opened = mPort->open(QIODevice::ReadWrite);
    if (!opened) {
        mOpening = false;
        mError = mPort->errorString();
        mPort->clearError();
        return false;
    }
    // Some boards reset on DTR; a pseudo-terminal refuses the call, which is harmless.
    mPort->setDataTerminalReady(false);
    mPort->clearError();
    // The link writes the port itself and must never wait for it.
    const int fd = int(mPort->handle());
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    mWritable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    mWritable->setEnabled(false);
    connect(mWritable, &QSocketNotifier::activated, this, &ServoLink::OnWritable);
    // The refusal must not stand in for the reason of a later failure.
    errno = 0;
    mOpening = false;
    mLosing = false;
    mPortName = portName;
    mBaudRate = baudRate;
    mAccepted = 0;
    mWaiting.clear();
    mHanded = 0;
    mWireFreeNs = 0;
    mPacketEnds.clear();
    return true;
}

void ServoLink::Close()
{
    Shut();
}

void ServoLink::Shut()
{
    mStallTimer->stop();
    mWaiting.clear();
    if (mWritable) {
        // Perhaps called from its own notification: it goes once that returns.
        mWritable->setEnabled(false);
        mWritable->deleteLater();
        mWritable = nullptr;
    }
    if (mPort->isOpen())
        mPort->close();
    mPort->clearError();
}

bool ServoLink::IsOpen() const
{
    return mPort->isOpen();
}

bool ServoLink::Send(const QByteArray &bytes)
{
    if (!mPort->isOpen()) {
        mError = QStringLiteral("The link is not open.");
        return false;
    }
    if (mWaiting.size() + bytes.size() > kMaxBacklog) {
        mError = QStringLiteral("The serial device is not taking bytes fast enough: %1 bytes "
                                "wait to be sent.")
                     .arg(mWaiting.size());
        return false;
    }
    const bool queueWasEmpty = mWaiting.isEmpty();
    mWaiting.append(bytes);
    mAccepted += bytes.size();
    mPacketEnds.push_back(mAccepted);
    // Bytes already waiting go first; the port tells when the system takes more.
    if (queueWasEmpty && !HandOver())
        return false;
    if (queueWasEmpty && !mWaiting.isEmpty()) {
        // The system has just stopped taking bytes: what is unsent now must
        // leave within its wire time, however long an earlier bound still ran.
        ArmStallTimer();
    } else if (!mStallTimer->isActive()) {
        ArmStallTimer();
    }
    return true;
}

bool ServoLink::HandOver()
{
    const int fd = int(mPort->handle());
    const qint64 byteNs = ByteNs();
    while (!mWaiting.isEmpty()) {
        const ssize_t n = ::write(fd, mWaiting.constData(), size_t(mWaiting.size()));
        if (n > 0) {
            // The wire estimate starts at the write itself, not when the
            // event loop next gets round to noticing it.
            mWireFreeNs = std::max(mWireFreeNs, NowNs()) + qint64(n) * byteNs;
            mHanded += n;
            mWaiting.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Lose(n < 0 ? QString::fromLocal8Bit(strerror(errno)) : LossReason());
        return false;
    }
    // Nothing to wait for: a serial port is writable nearly always.
    mWritable->setEnabled(!mWaiting.isEmpty());
    ForgetSentPackets();
    return true;
}

void ServoLink::OnWritable()
{
    if (!mPort->isOpen() || !mWritable)
        return;
    const qint64 before = mHanded;
    if (!HandOver() || mHanded == before)
        return;
    if (!mWaiting.isEmpty() || DriverQueue() > 0) {
        // The device takes bytes: the bound starts again for what is left.
        ArmStallTimer();
        return;
    }
    mStallTimer->stop();
    emit Drained();
}

qsizetype ServoLink::Backlog() const
{
    return mPort->isOpen() ? mWaiting.size() : 0;
}

qint64 ServoLink::ByteNs() const
{
    return mBaudRate > 0 ? ServoPacket::kBitsPerByte * 1'000'000'000LL / mBaudRate : 0;
}

qint64 ServoLink::DriverQueue() const
{
    if (!mPort->isOpen())
        return 0;
    int queued = 0;
    const int saved = errno;
    const bool told = ::ioctl(int(mPort->handle()), TIOCOUTQ, &queued) == 0;
    // Our own question must not leave a reason behind for the port's next failure.
    errno = saved;
    return told ? std::max(queued, 0) : 0;
}

qint64 ServoLink::SystemQueue() const
{
    const qint64 byteNs = ByteNs();
    qint64 estimated = 0;
    if (byteNs > 0) {
        const qint64 leftNs = mWireFreeNs - NowNs();
        if (leftNs > 0)
            estimated = (leftNs + byteNs - 1) / byteNs;
    }
    return std::min(std::max(DriverQueue(), estimated), mHanded);
}

qint64 ServoLink::OnWire() const
{
    return mHanded - SystemQueue();
}

qint64 ServoLink::Unsent() const
{
    return mAccepted - OnWire();
}

qint64 ServoLink::NsUntilOnWire(qint64 mark) const
{
    const qint64 byteNs = ByteNs();
    if (!mPort->isOpen() || byteNs <= 0 || mark <= 0)
        return 0;
    const qint64 now = NowNs();
    // The last byte handed over leaves at the end of the estimate or of the driver's queue.
    const qint64 handedOutNs = std::max(mWireFreeNs - now, DriverQueue() * byteNs);
    const qint64 leftNs = handedOutNs + (mark - mHanded) * byteNs;
    return std::max<qint64>(leftNs, 0);
}

int ServoLink::WireMs(qsizetype bytes) const
{
    if (mBaudRate <= 0)
        return 0;
    return static_cast<int>((bytes * ServoPacket::kBitsPerByte * 1000 + mBaudRate - 1) / mBaudRate);
}

void ServoLink::ArmStallTimer()
{
    // Whatever is unsent, the system's queue ahead of the backlog included,
    // must leave within its wire time plus slack.
    mStallQueue = DriverQueue();
    mStallHanded = mHanded;
    mStallTimer->start(int(std::min<qint64>(WireMs(Unsent()), 24LL * 3600 * 1000)) + kWriteSlackMs);
}

void ServoLink::OnStall()
{
    if (!mPort->isOpen())
        return;
    const qint64 queued = DriverQueue();
    if (mWaiting.isEmpty() && queued == 0) {
        // Whatever the system holds beyond its count shows as a stall with
        // the next send, which then cannot be handed over.
        emit Drained();
        return;
    }
    if (mHanded > mStallHanded || queued < mStallQueue) {
        // The system still takes bytes or drains its queue onto the line:
        // slow, not stalled.
        ArmStallTimer();
        return;
    }
    Lose(QStringLiteral("The serial device stopped taking bytes."));
}

void ServoLink::ForgetSentPackets()
{
    const qint64 onWire = OnWire();
    while (!mPacketEnds.empty() && mPacketEnds.front() <= onWire)
        mPacketEnds.pop_front();
}

QString ServoLink::UnsentText() const
{
    const qint64 onWire = OnWire();
    const auto sent = std::upper_bound(mPacketEnds.begin(), mPacketEnds.end(), onWire);
    const qint64 packets = qint64(mPacketEnds.end() - sent);
    const QString what = packets == 1 ? QStringLiteral("1 packet was")
                                      : QStringLiteral("%1 packets were").arg(packets);
    return QStringLiteral("%1 not sent (%2 bytes).").arg(what).arg(mAccepted - onWire);
}

void ServoLink::Poll()
{
    if (mPort->isOpen())
        mPort->waitForReadyRead(0);
}

QByteArray ServoLink::Read()
{
    return mPort->isOpen() ? mPort->readAll() : QByteArray();
}

QByteArray ServoLink::Peek() const
{
    return mPort->isOpen() ? mPort->peek(mPort->bytesAvailable()) : QByteArray();
}

void ServoLink::DiscardInput()
{
    if (!mPort->isOpen())
        return;
    // clear() drops what the driver holds; readAll() what Qt already buffered.
    mPort->clear(QSerialPort::Input);
    mPort->readAll();
}

void ServoLink::OnError(int error)
{
    if (mOpening || mLosing || !mPort->isOpen())
        return;
    // An unplugged adapter reports a resource error; a hung-up line keeps
    // failing its reads. Either way the device is gone.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    mLosing = true;
    // The port is in the middle of its own notification: close it once that returns.
    const QString reason = LossReason();
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (mPort->isOpen())
                Lose(reason);
            mLosing = false;
        },
        Qt::QueuedConnection);
}

QString ServoLink::LossReason() const
{
    // The port's own text can be a reason left over from an earlier call (or
    // none at all, after a read that only met the end of the line): ask the
    // device once more, now, and take its answer.
    const int fd = int(mPort->handle());
    pollfd probe {fd, POLLIN, 0};
    if (fd >= 0 && ::poll(&probe, 1, 0) == 1) {
        if (probe.revents & POLLNVAL)
            return QStringLiteral("The device was closed.");
        char byte = 0;
        errno = 0;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return QString::fromLocal8Bit(strerror(errno));
        if (n == 0 || (probe.revents & POLLHUP))
            return QStringLiteral("The device hung up.");
    }
    return mPort->errorString();
}

void ServoLink::Lose(const QString &reason)
{
    mError = Unsent() > 0 ? reason + QLatin1Char(' ') + UnsentText() : reason;
    if (mPort->isOpen())
        mPort->clear(QSerialPort::AllDirections);
    Shut();
    emit DeviceLost(mError);
}
