#pragma once

#include <QByteArray>

#include <optional>

// Cuts servo replies out of the bytes received, without touching the port.
// It knows the reply it waits for (the flag and ID of the last return
// request), so it waits for exactly that many bytes after FD DF, tests the
// checksum over exactly those and checks the answering ID. The first sound
// reply is handed on once; later sound replies (a second servo answering a
// broadcast) are counted, and anything else (echoed requests, noise, stray
// bytes) is skipped by searching for the next FD DF.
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

    // True from Expect until the first sound reply.
    bool Pending() const { return mExpecting && mSound == 0; }
    quint8 Flag() const { return mFlag; }
    // Sound replies (header, length, checksum, ID) seen since the last Expect.
    int SoundReplies() const { return mSound; }
    qsizetype Buffered() const { return mBuffer.size(); }

private:
    void Scan();

    QByteArray mBuffer;
    std::optional<QByteArray> mReady;
    quint8 mFlag = 0;
    int mTargetId = 0;
    int mExpectedLength = 0;
    bool mExpecting = false;
    int mSound = 0;
};
