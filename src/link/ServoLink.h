#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

// The program's one serial port to the servo bus: 8N1, no flow control, DTR
// off. Writes wait a bounded time; a device that disappears (or stops taking
// bytes) closes the link and is announced, never left looking connected.
class ServoLink : public QObject
{
    Q_OBJECT

public:
    // Added to the time the bytes take on the wire before a write counts as stalled.
    static constexpr int kWriteSlackMs = 200;

    explicit ServoLink(QObject *parent = nullptr);
    ~ServoLink() override;

    // portName: a name from the port list or a full device path.
    bool Open(const QString &portName, int baudRate);
    void Close();
    bool IsOpen() const;
    QString PortName() const { return mPortName; }
    int BaudRate() const { return mBaudRate; }
    // Why the last Open or Send failed, in the system's words.
    QString ErrorText() const { return mError; }

    // Writes the bytes and waits until they have left, at most a bounded time.
    // False when the link is not open or the bytes did not leave.
    bool Send(const QByteArray &bytes);
    // The bytes received so far, taken from the port.
    QByteArray Read();
    // The bytes received so far, left in place.
    QByteArray Peek() const;
    // Drops every byte received and not yet read.
    void DiscardInput();

signals:
    void DataAvailable();
    void DeviceLost(const QString &reason);

private:
    void OnError(int error);
    void Lose(const QString &reason);

    QSerialPort *mPort = nullptr;
    QString mPortName;
    QString mError;
    int mBaudRate = 0;
    bool mOpening = false;
    bool mLosing = false;
};
