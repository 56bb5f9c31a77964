#include "link/LineArbiter.h"

#include "link/ServoLink.h"
#include "link/ServoPacket.h"

#include <QTimer>

#include <atomic>

namespace {

std::atomic<LineArbiter::WaitSeam *> gWaitSeam {nullptr};

} // namespace

LineArbiter::LineArbiter(ServoLink *link, QObject *parent)
    : QObject(parent)
    , mLink(link)
    , mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    mTimer->setTimerType(Qt::PreciseTimer);
    connect(mTimer, &QTimer::timeout, this, &LineArbiter::OnTimeout);
    connect(mLink, &ServoLink::DataAvailable, this, &LineArbiter::OnData);
    connect(mLink, &ServoLink::DeviceLost, this, [this](const QString &reason) {
        FailAll(QStringLiteral("The serial device is gone: %1").arg(reason));
    });
}

LineArbiter::~LineArbiter()
{
    if (mSeam)
        mSeam->Forget(this);
}

LineArbiter::WaitSeam *LineArbiter::SetWaitSeam(WaitSeam *seam)
{
    return gWaitSeam.exchange(seam);
}

QString LineArbiter::NotConnectedText()
{
    return QStringLiteral("The servo tester is not connected.");
}

QString LineArbiter::BusyText(const QString &holder)
{
    return QStringLiteral("The servo line is busy: %1 is using it.").arg(holder);
}

void LineArbiter::SetConnected(bool connected)
{
    if (mConnected == connected)
        return;
    mConnected = connected;
    if (!connected)
        FailAll(QStringLiteral("The servo tester was disconnected."));
}

LineArbiter::Outcome LineArbiter::Admit(const QByteArray &packet, Ticket ticket) const
{
    if (!mConnected || !mLink->IsOpen())
        return {false, NotConnectedText()};
    if (mHold != 0 && ticket != mHold)
        return {false, BusyText(mHolder)};
    if (packet.isEmpty())
        return {false, QStringLiteral("The packet is empty.")};
    // Everything queued must fit the link's backlog when its turn comes, so a
    // packet taken here is never refused by the link later.
    const qint64 waiting = mLink->Backlog() + mQueuedBytes;
    if (waiting + packet.size() > ServoLink::kMaxBacklog) {
        return {false,
            QStringLiteral("The serial device is not taking bytes fast enough (%1 bytes wait to "
                           "be sent): the packet was not sent.")
                .arg(waiting)};
    }
    return {};
}

LineArbiter::Outcome LineArbiter::Enqueue(Item item)
{
    mQueuedBytes += item.bytes.size();
    // Items reach the link in order, each whole, so this one is on the wire
    // once the link has carried everything queued up to and including it.
    const qint64 mark = mLink->Accepted() + mQueuedBytes;
    mQueue.push_back(std::move(item));
    Pump();
    return {true, QString(), mark};
}

LineArbiter::Outcome LineArbiter::Send(const QByteArray &packet, Ticket ticket)
{
    const Outcome admitted = Admit(packet, ticket);
    if (!admitted)
        return admitted;
    Item item;
    item.bytes = ServoPacket::Sealed(packet);
    return Enqueue(std::move(item));
}

LineArbiter::Outcome LineArbiter::Exchange(
    const Request &request, ResultHandler done, Ticket ticket)
{
    const Outcome admitted = Admit(request.packet, ticket);
    if (!admitted)
        return admitted;
    if (ServoPacket::ReplyLength(request.flag) == 0)
        return {false, QStringLiteral("No servo answers this request.")};
    Item item;
    item.bytes = ServoPacket::Sealed(request.packet);
    item.exchange = true;
    item.request = request;
    item.done = std::move(done);
    return Enqueue(std::move(item));
}

LineArbiter::Grant LineArbiter::Hold(const QString &holder)
{
    if (!mConnected || !mLink->IsOpen())
        return {0, NotConnectedText()};
    if (mHold != 0)
        return {0, BusyText(mHolder)};
    mHold = ++mLastTicket;
    mHolder = holder;
    return {mHold, QString()};
}

void LineArbiter::Release(Ticket ticket)
{
    if (ticket == 0 || ticket != mHold)
        return;
    mHold = 0;
    mHolder.clear();
    emit LineFreed();
}

qsizetype LineArbiter::Backlog() const
{
    return mLink->Backlog();
}

qint64 LineArbiter::WireLeftNs(qint64 wireMark) const
{
    return mLink->NsUntilOnWire(wireMark);
}

int LineArbiter::BaudRate() const
{
    return mLink->IsOpen() ? mLink->BaudRate() : 0;
}

void LineArbiter::Pump()
{
    // A result handler may queue more while the queue is being worked off.
    if (mPumping)
        return;
    mPumping = true;
    while (!mCurrent && !mQueue.empty()) {
        Item item = std::move(mQueue.front());
        mQueue.pop_front();
        mQueuedBytes -= item.bytes.size();
        if (item.exchange) {
            StartExchange(std::move(item));
        } else if (mLink->Send(item.bytes)) {
            mEcho.append(item.bytes);
            if (mEcho.size() > kMaxEcho)
                mEcho.remove(0, mEcho.size() - kMaxEcho);
        } else {
            // Admission left room for it, so only a line that failed refuses it;
            // a lost device has already ended everything with its reason.
            mPumping = false;
            if (mLink->IsOpen())
                FailAll(QStringLiteral("A packet could not be sent: %1").arg(mLink->ErrorText()));
            return;
        }
    }
    mPumping = false;
}

void LineArbiter::StartExchange(Item item)
{
    // Whatever arrived before this request belongs to no one.
    mLink->DiscardInput();
    mEcho.clear();
    mReader.Expect(item.request.flag, item.request.targetId);
    const QByteArray bytes = item.bytes;
    const Request request = item.request;
    mCurrent = std::move(item);
    ++mExchanges;
    WaitSeam *const seam = gWaitSeam.load();
    if (seam) {
        if (mSeam && mSeam != seam)
            mSeam->Forget(this);
        mSeam = seam;
        seam->Awaiting(this, mExchanges, bytes);
    }
    if (!mLink->Send(bytes)) {
        // Handed on from the event loop, never from inside the caller's own call.
        mLostReason = mLink->ErrorText();
        mTimer->start(0);
        return;
    }
    mEcho = bytes;
    if (seam)
        return;
    // The request waits behind the bytes still unsent before it (the system's
    // queue too, as the request itself may already be there); the reply then
    // takes its own wire time.
    const int wireMs = mLink->WireMs(
        mLink->Unsent() + (request.listenWhole ? 0 : ServoPacket::ReplyLength(request.flag)));
    mTimer->start(wireMs + request.waitMs);
}

QByteArray LineArbiter::StripEcho(const QByteArray &chunk)
{
    // A half-duplex adapter hands back every byte we send, in order, first.
    qsizetype matched = 0;
    while (
        matched < chunk.size() && matched < mEcho.size() && chunk.at(matched) == mEcho.at(matched))
        ++matched;
    if (matched < chunk.size() && matched < mEcho.size()) {
        // Something else came first: these bytes are no echo.
        mEcho.clear();
        return chunk;
    }
    mEcho.remove(0, matched);
    return chunk.mid(matched);
}

void LineArbiter::OnData()
{
    const QByteArray chunk = StripEcho(mLink->Read());
    if (!mCurrent || chunk.isEmpty())
        return;
    mReader.Feed(chunk);
    if (!mCurrent->request.listenWhole && mReader.SoundReplies() > 0)
        Finish(Result::Status::Reply);
}

void LineArbiter::EndWait(quint64 exchange)
{
    // Through the reply timer, as the clock would: its turn comes after the
    // port's own notice of bytes the device has already handed over.
    if (mCurrent && exchange == mExchanges)
        mTimer->start(0);
}

void LineArbiter::OnTimeout()
{
    if (!mCurrent)
        return;
    if (!mLostReason.isEmpty()) {
        const QString reason = mLostReason;
        mLostReason.clear();
        Finish(Result::Status::Lost, reason);
        return;
    }
    // A reply that reached the port while the event loop was busy is no silence.
    const quint64 exchange = mExchanges;
    mLink->Poll();
    if (!mCurrent || exchange != mExchanges)
        return;
    Finish(mReader.SoundReplies() > 0 ? Result::Status::Reply : Result::Status::Silent);
}

void LineArbiter::Finish(Result::Status status, const QString &reason)
{
    mTimer->stop();
    Item item = std::move(*mCurrent);
    mCurrent.reset();
    Result result;
    result.status = status;
    result.replies = mReader.SoundReplies();
    result.reply = mReader.TakeReply().value_or(QByteArray());
    result.reason = reason;
    mReader.Reset();
    if (item.done)
        item.done(result);
    Pump();
}

void LineArbiter::FailAll(const QString &reason)
{
    mTimer->stop();
    mReader.Reset();
    mEcho.clear();
    mLostReason.clear();
    std::vector<ResultHandler> handlers;
    if (mCurrent && mCurrent->done)
        handlers.push_back(std::move(mCurrent->done));
    mCurrent.reset();
    for (Item &item : mQueue) {
        if (item.done)
            handlers.push_back(std::move(item.done));
    }
    mQueue.clear();
    mQueuedBytes = 0;
    Result result;
    result.status = Result::Status::Lost;
    result.reason = reason;
    // From the event loop: the caller may be in the middle of its own send.
    for (ResultHandler &handler : handlers) {
        QMetaObject::invokeMethod(
            this, [handler = std::move(handler), result] { handler(result); },
            Qt::QueuedConnection);
    }
    if (mHold != 0) {
        mHold = 0;
        mHolder.clear();
        emit LineFreed();
    }
    emit LineLost(reason);
}
