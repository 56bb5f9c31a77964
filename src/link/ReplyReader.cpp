/*
 * Finds FD DF headers in the received bytes and tests each fixed-length candidate by checksum and
 * answering ID. The first sound reply is kept for TakeReply and the rest are counted.
 */
#include "link/ReplyReader.h"

#include "link/ServoPacket.h"

namespace {

qsizetype FindHeader(const QByteArray &bytes, qsizetype from)
{
    for (qsizetype i = from; i + 1 < bytes.size(); ++i) {
        if (static_cast<quint8>(bytes.at(i)) == ServoPacket::kReplyHeader1
            && static_cast<quint8>(bytes.at(i + 1)) == ServoPacket::kReplyHeader2)
            return i;
    }
    return -1;
}

} // namespace

void ReplyReader::Expect(quint8 flag, int targetId)
{
    // Clearing first keeps the bytes, and any untaken reply, from an earlier request out of this
    // one.
    Reset();
    mFlag = flag;
    mTargetId = targetId;
    mExpectedLength = ServoPacket::ReplyLength(flag);
    // A flag with no known reply gives length 0, so Feed then ignores every byte.
    mExpecting = mExpectedLength > 0;
}

void ReplyReader::Reset()
{
    mBuffer.clear();
    mReady.reset();
    mExpecting = false;
    mSound = 0;
}

void ReplyReader::Feed(const QByteArray &chunk)
{
    if (!mExpecting)
        return;
    mBuffer.append(chunk);
    if (mBuffer.size() > kMaxBuffer)
        mBuffer.remove(0, mBuffer.size() - kMaxBuffer);
    Scan();
}

void ReplyReader::Scan()
{
    for (;;) {
        const qsizetype start = FindHeader(mBuffer, 0);
        if (start < 0) {
            // Keep a lone trailing FD: it may be the first half of a header.
            const bool keepLast = !mBuffer.isEmpty()
                && static_cast<quint8>(mBuffer.back()) == ServoPacket::kReplyHeader1;
            mBuffer = keepLast ? mBuffer.right(1) : QByteArray();
            return;
        }
        mBuffer.remove(0, start);
        // While the candidate is incomplete, its header stays at the front until more bytes
        // arrive.
        if (mBuffer.size() < mExpectedLength)
            return;
        const QByteArray candidate = mBuffer.left(mExpectedLength);
        const int id = static_cast<quint8>(candidate.at(2));
        const bool idOk = mTargetId == ServoPacket::kAllServos || id == mTargetId;
        if (ServoPacket::ReplyChecksumOK(candidate) && idOk) {
            // mReady is set only on the first sound reply; later ones only raise the count.
            if (mSound++ == 0)
                mReady = candidate;
            mBuffer.remove(0, mExpectedLength);
            continue;
        }
        // Not a reply after all: look for the next header past this one.
        mBuffer.remove(0, 1);
    }
}

std::optional<QByteArray> ReplyReader::TakeReply()
{
    std::optional<QByteArray> reply = mReady;
    mReady.reset();
    return reply;
}
