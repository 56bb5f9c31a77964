#pragma once

#include <QByteArray>

#include <optional>

// Cuts servo replies out of the bytes received, without touching the port.
// It knows the reply it waits for (the flag and ID of the last return
// request), so it waits for exactly that many bytes after FD DF, tests the
// checksum over exactly those, checks the answering ID, hands on at most one
// reply per request and skips anything else (echoed requests, garbage, a
// second servo answering) by searching for the next FD DF.
class ReplyReader
{
public:
    // Received bytes kept while a reply is awaited; older bytes are dropped.
    static constexpr qsizetype kMaxBuffer = 4096;

    // A return request went out: forget every byte so far and wait for its reply.
    // targetId 255 accepts whichever servo answers.
    void Expect(quint8 flag, int targetId);
    // Forget the bytes and any awaited reply.
    void Reset();

    // Bytes from the port, in any chunking.
    void Feed(const QByteArray &chunk);
    // The awaited reply, once it is complete and sound; it is handed on once.
    std::optional<QByteArray> TakeReply();

    bool Pending() const { return mPending; }
    quint8 Flag() const { return mFlag; }
    // Bytes received after the accepted reply (a second servo answering the
    // broadcast, or any other traffic), counted until the next Expect.
    qsizetype BytesAfterReply() const { return mBytesAfterReply; }
    // Replies handed on since the last Expect (0 or 1).
    int RepliesTaken() const { return mTaken; }
    qsizetype Buffered() const { return mBuffer.size(); }

private:
    void Scan();

    QByteArray mBuffer;
    std::optional<QByteArray> mReady;
    quint8 mFlag = 0;
    int mTargetId = 0;
    int mExpectedLength = 0;
    bool mPending = false;
    int mTaken = 0;
    qsizetype mBytesAfterReply = 0;
};
