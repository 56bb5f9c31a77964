#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>

class QSerialPort;
class QSocketNotifier;
class QTimer;

// The program's one serial port to the servo bus: 8N1, no flow control, DTR
// off. Writes never wait: the bytes go to the system at once, as far as it
// takes them, and the rest leaves in the background. The link writes them
// itself, so it knows when each byte was handed over without waiting for a
// report that may never come (a full queue is not writable again until the
// device reads). It keeps count of which bytes have reached the wire, counting
// those the system's serial driver still holds, so a slow line is told from a
// stalled one: only a device that stops taking bytes for longer than
// everything ahead needs on the wire (or that disappears) closes the link, and
// is announced.
class ServoLink : public QObject
{
    Q_OBJECT

public:
    // Added to the time the unsent bytes take on the wire before a write counts as stalled.
    static constexpr int kWriteSlackMs = 200;
    // Bytes that may wait to be written; beyond this a send is refused.
    static constexpr qsizetype kMaxBacklog = 64 * 1024;

    explicit ServoLink(QObject *parent = nullptr);
    ~ServoLink() override;

    // The machine's serial ports by name, in the order the system lists them.
    static QStringList PortNames();

    // portName: a name from the port list or a full device path.
    bool Open(const QString &portName, int baudRate);
    void Close();
    bool IsOpen() const;
    QString PortName() const { return mPortName; }
    int BaudRate() const { return mBaudRate; }
    // Why the last Open or Send failed, in the system's words.
    QString ErrorText() const { return mError; }

    // Queues the bytes for writing and returns at once. False when the link
    // is not open or the bytes could not be queued; a write that stalls later
    // closes the link and emits DeviceLost.
    bool Send(const QByteArray &bytes);
    // Bytes queued and not yet handed to the system.
    qsizetype Backlog() const;
    // Bytes taken by Send since the link opened; a packet is on the wire once
    // OnWire() reaches the count taken just after it.
    qint64 Accepted() const { return mAccepted; }
    // Of the bytes taken, those that have left for the wire.
    qint64 OnWire() const;
    // Bytes taken and not yet on the wire: the backlog and the system's queue.
    qint64 Unsent() const;
    // Nanoseconds until byte count `mark` is on the wire at the line's rate; 0 once it is.
    qint64 NsUntilOnWire(qint64 mark) const;
    // Milliseconds `bytes` bytes take on the wire at the open rate
    // (ServoPacket::kBitsPerByte bit times each).
    int WireMs(qsizetype bytes) const;
    // Takes in, now, whatever the device holds (announced as DataAvailable),
    // so a busy event loop cannot make bytes that did arrive look late.
    void Poll();
    // The bytes received so far, taken from the port.
    QByteArray Read();
    // The bytes received so far, left in place.
    QByteArray Peek() const;
    // Drops every byte received and not yet read.
    void DiscardInput();

signals:
    void DataAvailable();
    // Every queued byte has been handed to the device.
    void Drained();
    void DeviceLost(const QString &reason);

private:
    void OnError(int error);
    // Hands the system what it takes of the waiting bytes, dating each write
    // on the wire clock; false when the device failed (the link is then lost).
    bool HandOver();
    void OnWritable();
    void OnStall();
    void ArmStallTimer();
    void Lose(const QString &reason);
    // Why the device is gone, in the system's words of this moment.
    QString LossReason() const;
    // What the serial driver says it still holds (0 where it cannot tell).
    qint64 DriverQueue() const;
    // What the system still holds: the driver's own count or, where the
    // driver keeps bytes it does not count (a pseudo-terminal, an adapter's
    // buffer), what the wire cannot have carried yet since they were handed over.
    qint64 SystemQueue() const;
    qint64 ByteNs() const;
    // Names the packets and bytes that never reached the wire.
    QString UnsentText() const;
    void ForgetSentPackets();

    // Closes the port and forgets what waited for it.
    void Shut();

    QSerialPort *mPort = nullptr;
    QSocketNotifier *mWritable = nullptr; // while bytes wait for the system
    QTimer *mStallTimer = nullptr;
    QString mPortName;
    QString mError;
    int mBaudRate = 0;
    qint64 mAccepted = 0;
    QByteArray mWaiting; // taken by Send, not yet taken by the system
    qint64 mHanded = 0; // handed to the system
    qint64 mWireFreeNs = 0; // when the handed bytes are all on the wire, at the line's rate
    qint64 mStallQueue = 0; // the driver's count when the stall bound was set
    qint64 mStallHanded = 0; // bytes handed over when the stall bound was set
    std::deque<qint64> mPacketEnds; // Accepted() after each packet not yet known on the wire
    bool mOpening = false;
    bool mLosing = false;
};
