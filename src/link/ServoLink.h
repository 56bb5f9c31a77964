#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QSerialPort;
class QTimer;

// The program's one serial port to the servo bus: 8N1, no flow control, DTR
// off. Writes never wait: the bytes are queued and leave in the background; a
// device that stops taking them within a bound (or disappears) closes the
// link and is announced, never left looking connected.
class ServoLink : public QObject
{
    Q_OBJECT

public:
    // Added to the time the bytes take on the wire before a write counts as stalled.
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
    // Bytes queued and not yet handed to the device.
    qsizetype Backlog() const;
    // Milliseconds `bytes` bytes take on the wire at the open rate (10 bit times each, 8N1).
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
    void OnBytesWritten();
    void OnStall();
    void ArmStallTimer();
    void Lose(const QString &reason);

    QSerialPort *mPort = nullptr;
    QTimer *mStallTimer = nullptr;
    QString mPortName;
    QString mError;
    int mBaudRate = 0;
    bool mOpening = false;
    bool mLosing = false;
};
