#pragma once

#include "support/BusReplyTime.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <array>
#include <deque>
#include <map>

class QSocketNotifier;
class QTimer;
class PtyPair;

// A servo bus behind the master end of a pseudo-terminal: up to 24 servos with
// their memory (ROM 0..29, RAM 30..59). It parses every request with its own
// reading of the wire protocol, applies writes, and answers return requests
// with FD DF replies. It can also act up as real lines do: echo requests (a
// half-duplex adapter), stay silent, answer late, answer in two chunks, put
// garbage before a reply or stray bytes after it, chatter on a steady noise
// period, spoil every Nth reply in turn, or vanish. However late it answers,
// the line waits for it: once it has said all it will say to a request, it
// ends the wait (see BusReplyTime), so a silent servo is heard at once.
class ServoBusModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMemorySize = 60;
    static constexpr int kRomSize = 30;
    static constexpr int kMaxServos = 24;
    // Memory addresses the model gives meaning to.
    static constexpr int kId = 4;
    static constexpr int kReverse = 5;
    static constexpr int kBaudCode = 6;
    static constexpr int kGoalPosition = 30;
    static constexpr int kGoalTime = 32;
    static constexpr int kTorque = 36;
    static constexpr int kPresentPosition = 42;

    using Memory = std::array<quint8, kMemorySize>;

    struct Servo
    {
        Memory memory {};
        std::array<quint8, kRomSize> rom {};
        int restarts = 0;
        int initialisations = 0;
        bool silent = false;
    };

    // Every packet read off the line, in order, with its time since the model
    // started, and when its first and its last byte were read (steady clock, ns).
    // Its first byte was handed to the line between two looks of the model:
    // after `firstAfterNs` (not there yet) and by `firstSeenNs` (there, read
    // or still waiting its turn on a paced line). A busy model widens that
    // span but cannot move it, so packets' sending times are bounded by it.
    struct Packet
    {
        QByteArray bytes;
        bool checksumOk = false;
        qint64 atMs = 0;
        qint64 firstNs = 0;
        qint64 lastNs = 0;
        qint64 firstAfterNs = 0;
        qint64 firstSeenNs = 0;
    };
    // The steady clock the byte times are taken on, in ns.
    static qint64 NowNs();

    explicit ServoBusModel(PtyPair &pty, QObject *parent = nullptr);
    ~ServoBusModel() override;

    // A servo with factory settings and the given ID (1..127).
    Servo &AddServo(int id);
    void RemoveServos();
    // The servo whose memory holds this ID now, or nullptr.
    Servo *Find(int id);
    int ServoCount() const { return static_cast<int>(mServos.size()); }
    qint16 Int16At(int id, int address);

    void SetEcho(bool on) { mEcho = on; }
    void SetSilent(bool on) { mSilent = on; }
    void SetReplyDelayMs(int ms) { mReplyDelayMs = ms; }
    // Sends each reply in two parts with this gap between them; 0 sends it whole.
    void SetSplitGapMs(int ms) { mSplitGapMs = ms; }
    void SetGarbageBeforeReply(const QByteArray &bytes) { mGarbage = bytes; }
    // Bytes sent right behind each reply (a trailing 00, a stray byte).
    void SetBytesAfterReply(const QByteArray &bytes) { mTrailing = bytes; }
    // One `byte` on the line every `periodMs` (0 stops it), as a noisy line gives.
    void SetNoise(int periodMs, char byte = char(0x55));
    // The faults every Nth reply suffers, in turn: a damaged reply, a reply
    // split with a 30 ms gap, no reply, the request echoed before the reply.
    enum class Fault { Damaged, Split, Silent, Echo };
    void SetFaultEvery(int n) { mFaultEvery = n; }
    int FaultsInjected() const { return mFaults; }
    // Back to a quiet, well-behaved line, without servos and without a record.
    void Reset();
    // A stalled device: it stops taking bytes off the line (or starts again),
    // paced or not.
    void SetReading(bool on);
    // Takes bytes off the line at the fixed rate of a wire at `baud` bit/s
    // (8N1), so a writer meets the line's real pace; 0 reads at once. Either
    // way the model reads again if it had stopped.
    void SetPacedReading(int baud);
    // The device disappears: the master end closes. Nothing it still owed is
    // said, and no wait is ended: the line's loss ends them. May be called
    // from a PacketReceived handler.
    void Vanish();

    // Raw bytes written to the line by the test itself (as a servo chattering).
    void Inject(const QByteArray &bytes);

    const QList<Packet> &Packets() const { return mPackets; }
    void ClearPackets() { mPackets.clear(); }
    // Forgets bytes read that form no whole packet yet: the rest of that
    // packet is gone with the line that held it.
    void ForgetPartial();
    // Packets whose ID byte is 0 (a long write) or any ID other than 1..127 and 255.
    QList<QByteArray> PacketsWithBadId() const;
    int RepliesSent() const { return mRepliesSent; }
    // Bytes that formed no packet (before a header, or a packet cut short).
    qsizetype StrayBytes() const { return mStray; }

signals:
    void PacketReceived(const QByteArray &packet);
    void ReplySent();

private:
    void OnReadable();
    void ReadPaced();
    void Take(const char *bytes, qsizetype count, qint64 afterNs);
    // Notes what has come onto the line since the last look, read or not.
    void Look();
    // When the byte at `offset` of everything read was read.
    qint64 ReadNs(qint64 offset) const;
    void Parse();
    void Apply(const QByteArray &packet);
    void ApplyWrite(Servo &servo, int address, const QByteArray &data);
    void Answer(Servo &servo, quint8 flag, const QByteArray &request);
    void Deliver(const QByteArray &reply, int splitGapMs);
    // A reply has gone out whole.
    void Delivered();
    // The model has said all it will to the request these exchanges sent,
    // once no reply is still on its way.
    void Settle(const QList<BusReplyTime::Waiter> &waiters);
    // Whether this reply is spoilt, and how; false when it goes out sound.
    bool Spoil(QByteArray &reply, int &splitGapMs, const QByteArray &request);
    void WriteRaw(const QByteArray &bytes);
    QList<Servo *> Targets(int id);
    static void FactorySettings(Servo &servo, int id);

    PtyPair &mPty;
    QSocketNotifier *mNotifier = nullptr;
    std::map<int, Servo> mServos; // keyed by the order of adding
    int mNextKey = 0;
    QByteArray mInput;
    qint64 mInputOffset = 0; // of mInput's first byte in everything read
    // Each chunk read or seen: the offset just past it, when it was read (or
    // first seen) and when the model had looked before.
    struct Chunk
    {
        qint64 end = 0;
        qint64 ns = 0;
        qint64 afterNs = 0;
    };
    // Of `chunks`, the one holding the byte at `offset`.
    static Chunk ChunkOf(const std::deque<Chunk> &chunks, qint64 offset);
    std::deque<Chunk> mChunks; // as read
    std::deque<Chunk> mArrivals; // as first seen on the line
    qint64 mArrived = 0; // bytes seen on the line, read or not
    qint64 mLastLookNs = 0;
    bool mReading = true;
    QList<Packet> mPackets;
    QElapsedTimer mClock;
    bool mEcho = false;
    bool mSilent = false;
    int mReplyDelayMs = 0;
    int mSplitGapMs = 0;
    QByteArray mGarbage;
    QByteArray mTrailing;
    QTimer *mNoise = nullptr;
    QTimer *mPace = nullptr;
    QElapsedTimer mPaceClock;
    double mPaceBytesPerMs = 0;
    double mPaceTaken = 0;
    char mNoiseByte = 0;
    int mFaultEvery = 0;
    int mAnswered = 0;
    int mFaults = 0;
    int mRepliesSent = 0;
    qsizetype mStray = 0;
    int mDelivering = 0; // replies begun and not yet out whole
    QList<BusReplyTime::Waiter> mUnsettled; // waits that end once they are out
};
