#pragma once

#include "link/ReplyReader.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QTimer;
class ServoLink;

// The one half-duplex servo line, shared by every window: packets and
// request/reply exchanges go out one at a time, in the order given. A reply
// is handed only to the exchange that asked for it (by length, checksum and
// servo ID) as soon as it is complete; its timer only times it out. A user
// that runs many steps (the pose read-back, motion playback) holds the line
// for the whole run; while it is held, everyone else is refused with a reason
// that names the holder, so nothing slips in between the run's packets.
class LineArbiter : public QObject
{
    Q_OBJECT

public:
    // Names a hold on the line; 0 is no hold.
    using Ticket = int;

    // Whether a send or a request was taken, and if not, why (a sentence for the user).
    struct Outcome
    {
        bool ok = true;
        QString reason;
        // The link's byte count once this packet is on the wire (see WireLeft).
        qint64 wireMark = 0;
        explicit operator bool() const { return ok; }
    };

    struct Grant
    {
        Ticket ticket = 0;
        QString reason; // why the hold was refused
        explicit operator bool() const { return ticket != 0; }
    };

    // A return request: the packet as built (checksum placeholder last), the
    // flag that fixes the reply's length and the ID that must answer (255: any).
    struct Request
    {
        QByteArray packet;
        quint8 flag = 0;
        int targetId = 0;
        // Waited for the reply after the request and the reply have had their wire time.
        int waitMs = 0;
        // Listen for the whole wait and count every sound reply (a broadcast ID
        // check), instead of finishing at the first one.
        bool listenWhole = false;
    };

    struct Result
    {
        enum class Status { Reply, Silent, Lost };
        Status status = Status::Silent;
        QByteArray reply; // the first sound reply
        int replies = 0; // sound replies seen
        QString reason; // for Lost: why the line went away
    };
    using ResultHandler = std::function<void(const Result &)>;

    // A servo answers within a few milliseconds of the request's last byte;
    // the rest is room for an adapter that hands the reply on in pieces.
    static constexpr int kDefaultWaitMs = 100;
    // Echo bytes looked for at the head of what arrives; older ones are forgotten.
    static constexpr qsizetype kMaxEcho = 1024;

    explicit LineArbiter(ServoLink *link, QObject *parent = nullptr);
    ~LineArbiter() override;

    // The tester's connected state: nothing is sent while it is false.
    void SetConnected(bool connected);
    bool IsConnected() const { return mConnected; }

    // Sends a packet (its last byte becomes the checksum) with no reply
    // awaited, after anything queued before it. Refused when not connected,
    // when the line is held under another ticket, or when the device is so far
    // behind that the packet cannot be queued; a packet taken is never dropped
    // but with the line itself (LineLost says so).
    Outcome Send(const QByteArray &packet, Ticket ticket = 0);
    // Sends a return request and hands `done` exactly one result, later:
    // the reply, silence after the wait, or the line's loss. Refused (and
    // `done` never called) as Send is.
    Outcome Exchange(const Request &request, ResultHandler done, Ticket ticket = 0);

    // Holds the line for a run; `holder` names the run in refusals ("the pose
    // read-back"). Refused while another run holds it or when not connected.
    Grant Hold(const QString &holder);
    // Ends a hold; a ticket that no longer holds the line is ignored.
    void Release(Ticket ticket);
    bool IsHeld() const { return mHold != 0; }
    QString Holder() const { return mHolder; }

    // An exchange is waiting for its reply, or packets wait behind one.
    bool IsBusy() const { return mCurrent.has_value() || !mQueue.empty(); }
    // Bytes handed to the port and not yet written out.
    qsizetype Backlog() const;
    // Nanoseconds until the packet whose Outcome carried `wireMark` has left
    // for the wire, at the line's rate; 0 once it has.
    qint64 WireLeftNs(qint64 wireMark) const;
    // The open line's rate in bit/s (0 when closed).
    int BaudRate() const;

    // The reasons, as the windows show them.
    static QString NotConnectedText();
    static QString BusyText(const QString &holder);

    // Tests only: the program sets none. A simulated servo bus answers from an
    // event loop that a busy machine can hold up past any reply time, and a
    // test must not hear silence where the bus did answer. While a seam is
    // set, an exchange's wait has no clock: it ends with its reply, with the
    // line's loss, or when the seam calls EndWait once the bus has said all it
    // will say to the request. A seam outlives every line that told it of a wait.
    class WaitSeam
    {
    public:
        virtual ~WaitSeam() = default;
        // `line` waits, as its exchange `exchange`, for the reply to `request`
        // (sealed, as on the wire); told before the request is sent.
        virtual void Awaiting(LineArbiter *line, quint64 exchange, const QByteArray &request) = 0;
        // `line` is going away.
        virtual void Forget(LineArbiter *line) = 0;
    };
    // For the exchanges started from now on (nullptr: the clock again);
    // returns the seam set before.
    static WaitSeam *SetWaitSeam(WaitSeam *seam);
    // Ends exchange `exchange`'s wait as the end of its reply time does (from
    // the event loop), if it still waits. Called on this object's thread.
    void EndWait(quint64 exchange);

signals:
    // The hold ended (released, or the link went away).
    void LineFreed();
    // The link went away (disconnected, or the device was lost); every
    // exchange in flight or queued ends as Lost with this reason.
    void LineLost(const QString &reason);

private:
    struct Item
    {
        QByteArray bytes; // sealed
        bool exchange = false;
        Request request;
        ResultHandler done;
    };

    Outcome Admit(const QByteArray &packet, Ticket ticket) const;
    // Queues a sealed item and starts it when the line is free; the outcome
    // carries its wire mark.
    Outcome Enqueue(Item item);
    void Pump();
    void StartExchange(Item item);
    void Finish(Result::Status status, const QString &reason = QString());
    void OnData();
    void OnTimeout();
    void FailAll(const QString &reason);
    QByteArray StripEcho(const QByteArray &chunk);

    ServoLink *mLink = nullptr;
    QTimer *mTimer = nullptr;
    ReplyReader mReader;
    std::deque<Item> mQueue;
    qint64 mQueuedBytes = 0; // of the items in mQueue
    std::optional<Item> mCurrent;
    QByteArray mEcho;
    QString mLostReason;
    Ticket mHold = 0;
    Ticket mLastTicket = 0;
    QString mHolder;
    bool mConnected = false;
    bool mPumping = false;
    quint64 mExchanges = 0; // exchanges started, to tell one from the next
    WaitSeam *mSeam = nullptr; // the last seam told of a wait
};
