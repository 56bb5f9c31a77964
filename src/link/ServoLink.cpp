#include "link/ServoLink.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>

ServoLink::ServoLink(QObject *parent)
    : QObject(parent)
    , mPort(new QSerialPort(this))
    , mStallTimer(new QTimer(this))
{
    mStallTimer->setSingleShot(true);
    connect(mStallTimer, &QTimer::timeout, this, &ServoLink::OnStall);
    connect(mPort, &QSerialPort::bytesWritten, this, &ServoLink::OnBytesWritten);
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
    mOpening = false;
    mLosing = false;
    mPortName = portName;
    mBaudRate = baudRate;
    return true;
}

void ServoLink::Close()
{
    mStallTimer->stop();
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
    if (mPort->bytesToWrite() + bytes.size() > kMaxBacklog) {
        mError = QStringLiteral("The serial device is not taking bytes fast enough.");
        return false;
    }
    if (mPort->write(bytes) != bytes.size()) {
        Lose(mPort->errorString());
        return false;
    }
    if (!mStallTimer->isActive())
        ArmStallTimer();
    return true;
}

qsizetype ServoLink::Backlog() const
{
    return mPort->isOpen() ? mPort->bytesToWrite() : 0;
}

int ServoLink::WireMs(qsizetype bytes) const
{
    if (mBaudRate <= 0)
        return 0;
    return static_cast<int>((bytes * 10 * 1000 + mBaudRate - 1) / mBaudRate);
}

void ServoLink::ArmStallTimer()
{
    // Whatever is queued must leave within its wire time plus slack.
    mStallTimer->start(WireMs(mPort->bytesToWrite()) + kWriteSlackMs);
}

void ServoLink::OnBytesWritten()
{
    if (!mPort->isOpen())
        return;
    if (mPort->bytesToWrite() > 0) {
        // The device takes bytes: the bound starts again for what is left.
        ArmStallTimer();
        return;
    }
    mStallTimer->stop();
    emit Drained();
}

void ServoLink::OnStall()
{
    if (mPort->isOpen() && mPort->bytesToWrite() > 0)
        Lose(QStringLiteral("The serial device stopped taking bytes."));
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
    const QString reason = mPort->errorString();
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (mPort->isOpen())
                Lose(reason);
            mLosing = false;
        },
        Qt::QueuedConnection);
}

void ServoLink::Lose(const QString &reason)
{
    mError = reason;
    mStallTimer->stop();
    mPort->clear(QSerialPort::AllDirections);
    mPort->close();
    mPort->clearError();
    emit DeviceLost(reason);
}
