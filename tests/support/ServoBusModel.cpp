/*
 * Simulates servos behind the master end of a pseudo-terminal. Bytes come off the line through the
 * socket notifier or the paced timer and pass through Take into mInput, with read and arrival
 * times kept per chunk. Parse cuts FA AF packets out of mInput, records them, and applies writes
 * or answers return requests; replies go through Answer, Spoil, Deliver and WriteRaw. Offsets
 * count every byte ever read (mInputOffset plus an index into mInput), which ties bytes to mChunks
 * and mArrivals until drop trims them. Waits taken from BusReplyTime end only once mDelivering is
 * back to zero, so Settle and Delivered share mUnsettled.
 */
#include "support/ServoBusModel.h"

#include "support/PtyPair.h"

#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace {

// XOR of the bytes in [from, to); an empty range gives 0. For a packet, the range runs from the ID
// byte to the byte before the checksum.
quint8 Xor(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    quint8 sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum ^= static_cast<quint8>(bytes.at(i));
    return sum;
}

// Reads the byte as unsigned, so 0xFA compares as 250 and not as a negative char.
quint8 At(const QByteArray &bytes, qsizetype i)
{
    return static_cast<quint8>(bytes.at(i));
}

// Area start and size of each return request.
bool Area(quint8 flag, int &start, int &size)
{
    // Maps a return flag to the memory window it answers with; for example 0x09 gives addresses
    // 42..59 (18 bytes), starting at the present position. Any other flag gives false, and Answer
    // then stays silent.
    switch (flag) {
    case 0x03:
        start = 0;
        size = 30;
        return true;
    case 0x05:
        start = 30;
        size = 30;
        return true;
    case 0x07:
        start = 20;
        size = 10;
        return true;
    case 0x09:
        start = 42;
        size = 18;
        return true;
    case 0x0B:
        start = 30;
        size = 12;
        return true;
    default:
        return false;
    }
}

} // namespace

ServoBusModel::ServoBusModel(PtyPair &pty, QObject *parent)
    : QObject(parent)
    , mPty(pty)
{
    mClock.start();
    if (mPty.ok()) {
        // With no master end there is no notifier, so nothing is ever read unless paced reading
        // starts.
        mNotifier = new QSocketNotifier(mPty.masterFd(), QSocketNotifier::Read, this);
        connect(mNotifier, &QSocketNotifier::activated, this, &ServoBusModel::OnReadable);
    }
    // Paired with BusRemoved in the destructor.
    BusReplyTime::Get().BusAdded();
}

ServoBusModel::~ServoBusModel()
{
    // Whatever was still on its way will not come now.
    if (mPty.masterFd() >= 0)
        BusReplyTime::Get().End(mUnsettled);
    BusReplyTime::Get().BusRemoved();
}

qint64 ServoBusModel::NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A chunk's end is the offset just past it in everything read; with mInputOffset 100 and 3 bytes
// held, reading 5 more gives end 108. It counts as an arrival only if it reaches past what Look
// already saw, so an arrival keeps the earliest sighting.
void ServoBusModel::Take(const char *bytes, qsizetype count, qint64 afterNs)
{
    mInput.append(bytes, count);
    const Chunk chunk {mInputOffset + mInput.size(), NowNs(), afterNs};
    mChunks.push_back(chunk);
    if (chunk.end > mArrived) {
        mArrivals.push_back(chunk);
        mArrived = chunk.end;
    }
}

// FIONREAD gives the bytes still waiting unread, so `seen` counts bytes on the line whether read
// or not. This dates bytes a paced reader has not taken yet. afterNs, the previous look, bounds
// them from below.
void ServoBusModel::Look()
{
    const qint64 afterNs = mLastLookNs;
    mLastLookNs = NowNs();
    int waiting = 0;
    if (mPty.masterFd() < 0 || ::ioctl(mPty.masterFd(), FIONREAD, &waiting) != 0)
        return;
    const qint64 seen = mInputOffset + mInput.size() + waiting;
    if (seen > mArrived) {
        mArrivals.push_back({seen, mLastLookNs, afterNs});
        mArrived = seen;
    }
}

// Returns the first chunk ending past `offset`. Past every chunk it returns the last one, and for
// an empty deque it returns an all-zero Chunk.
ServoBusModel::Chunk ServoBusModel::ChunkOf(const std::deque<Chunk> &chunks, qint64 offset)
{
    for (const Chunk &chunk : chunks) {
        if (offset < chunk.end)
            return chunk;
    }
    return chunks.empty() ? Chunk {} : chunks.back();
}

qint64 ServoBusModel::ReadNs(qint64 offset) const
{
    return ChunkOf(mChunks, offset).ns;
}

// Two-byte values are little-endian, so bytes 52..53 hold 0x02E4 = 740, read as 7.40 V. Copying
// the first kRomSize bytes into rom is what a restart (flag 0x20) later restores.
void ServoBusModel::FactorySettings(Servo &servo, int id)
{
    Memory &m = servo.memory;
    m.fill(0);
    m[0] = 0x01; // model, low byte
    m[1] = 0x50;
    m[2] = 0x12; // firmware
    m[kId] = static_cast<quint8>(id);
    m[kReverse] = 0;
    m[kBaudCode] = 7;
    m[8] = 0xDC; // CW limit 150.0 degrees
    m[9] = 0x05;
    m[10] = 0x24; // CCW limit -150.0 degrees
    m[11] = 0xFA;
    m[14] = 75; // temperature limit
    m[24] = 2;
    m[25] = 2;
    m[26] = 8;
    m[27] = 8;
    m[28] = 0xB0; // punch 12.00 %
    m[29] = 0x04;
    m[35] = 100; // max torque
    m[50] = 30; // present temperature
    m[52] = 0xE4; // 7.40 V
    m[53] = 0x02;
    std::copy(m.begin(), m.begin() + kRomSize, servo.rom.begin());
}

ServoBusModel::Servo &ServoBusModel::AddServo(int id)
{
    // Keys only grow, so map order is the order of adding. Duplicate IDs are allowed, and Find
    // returns the first servo added with that ID.
    Servo &servo = mServos[mNextKey++];
    FactorySettings(servo, id);
    return servo;
}

void ServoBusModel::RemoveServos()
{
    mServos.clear();
}

ServoBusModel::Servo *ServoBusModel::Find(int id)
{
    for (auto &[key, servo] : mServos) {
        if (servo.memory[kId] == id)
            return &servo;
    }
    return nullptr;
}

qint16 ServoBusModel::Int16At(int id, int address)
{
    Servo *servo = Find(id);
    if (!servo)
        return 0;
    // Signed little-endian; bytes 0x24, 0xFA give 0xFA24 = -1500. `address` must be at most
    // kMemorySize - 2.
    return static_cast<qint16>(servo->memory[address] | (servo->memory[address + 1] << 8));
}

void ServoBusModel::Reset()
{
    // Leaves the unparsed input, its chunk records and replies still on their way untouched.
    mServos.clear();
    mPackets.clear();
    mEcho = false;
    mSilent = false;
    mReplyDelayMs = 0;
    mSplitGapMs = 0;
    mGarbage.clear();
    mTrailing.clear();
    SetNoise(0);
    SetPacedReading(0);
    mFaultEvery = 0;
    mAnswered = 0;
    mFaults = 0;
    mRepliesSent = 0;
    mStray = 0;
}

void ServoBusModel::SetNoise(int periodMs, char byte)
{
    // Deleting the old timer first keeps only one noise timer running; a period of zero or less
    // only stops it.
    delete mNoise;
    mNoise = nullptr;
    if (periodMs <= 0)
        return;
    mNoiseByte = byte;
    mNoise = new QTimer(this);
    mNoise->setTimerType(Qt::PreciseTimer);
    connect(mNoise, &QTimer::timeout, this, [this] { WriteRaw(QByteArray(1, mNoiseByte)); });
    mNoise->start(periodMs);
}

void ServoBusModel::SetPacedReading(int baud)
{
    delete mPace;
    mPace = nullptr;
    // A new pace is a device that reads again.
    mReading = true;
    // While paced, the notifier stays off so that only the pace timer reads.
    if (mNotifier)
        mNotifier->setEnabled(baud <= 0);
    if (baud <= 0)
        return;
    // 8N1 puts 10 bits on the wire per byte, so 115200 baud gives 11.52 bytes per ms.
    mPaceBytesPerMs = baud / 10.0 / 1000.0;
    mPaceTaken = 0;
    mPaceClock.start();
    mPace = new QTimer(this);
    mPace->setTimerType(Qt::PreciseTimer);
    connect(mPace, &QTimer::timeout, this, &ServoBusModel::ReadPaced);
    mPace->start(1);
}

void ServoBusModel::ReadPaced()
{
    // Taken before Look overwrites mLastLookNs.
    const qint64 afterNs = mLastLookNs;
    Look();
    // Bytes due since pacing began, less those already taken; at 9600 baud (0.96 bytes/ms), after
    // 10 ms with 5 taken, 4.6 are allowed and 4 are read.
    const double allowed = mPaceClock.elapsed() * mPaceBytesPerMs - mPaceTaken;
    if (allowed < 1 || mPty.masterFd() < 0)
        return;
    char chunk[512];
    // At most one buffer per tick; the fraction left over carries to the next tick.
    const auto want = static_cast<size_t>(qMin<double>(allowed, sizeof chunk));
    const ssize_t n = ::read(mPty.masterFd(), chunk, want);
    if (n <= 0) {
        // An idle wire carries nothing: the budget does not pile up.
        mPaceTaken = mPaceClock.elapsed() * mPaceBytesPerMs;
        return;
    }
    mPaceTaken += double(n);
    Take(chunk, n, afterNs);
    Parse();
}

void ServoBusModel::SetReading(bool on)
{
    mReading = on;
    if (mPace) {
        if (!on) {
            mPace->stop();
            return;
        }
        // A stalled wire carried nothing: its budget does not pile up.
        mPaceTaken = mPaceClock.elapsed() * mPaceBytesPerMs;
        mPace->start(1);
        return;
    }
    if (mNotifier)
        mNotifier->setEnabled(on);
}

// Clearing mUnsettled and closing the master makes Settle and the destructor end no further waits.
void ServoBusModel::Vanish()
{
    if (mNotifier) {
        // Perhaps called from its own notification: it goes once that returns.
        mNotifier->setEnabled(false);
        mNotifier->deleteLater();
        mNotifier = nullptr;
    }
    SetNoise(0);
    mUnsettled.clear();
    mPty.CloseMaster();
}

void ServoBusModel::ForgetPartial()
{
    // The offset advances past the forgotten bytes, so later offsets still count every byte read.
    mInputOffset += mInput.size();
    mInput.clear();
    mChunks.clear();
    mArrivals.clear();
    mArrived = mInputOffset;
}

void ServoBusModel::Inject(const QByteArray &bytes)
{
    WriteRaw(bytes);
}

QList<QByteArray> ServoBusModel::PacketsWithBadId() const
{
    QList<QByteArray> bad;
    for (const Packet &packet : mPackets) {
        const int id = At(packet.bytes, 2);
        // A long write has ID 0 and flag 0; its records each begin with a servo ID, and the packet
        // is listed once for each bad record.
        const bool isLong = id == 0 && At(packet.bytes, 3) == 0x00;
        if (!isLong && !(id >= 1 && id <= 127) && id != 255)
            bad.append(packet.bytes);
        if (isLong) {
            const int length = At(packet.bytes, 5);
            const int count = At(packet.bytes, 6);
            for (int r = 0; r < count; ++r) {
                const int rid = At(packet.bytes, 7 + r * length);
                if (rid < 1 || rid > 127)
                    bad.append(packet.bytes);
            }
        }
    }
    return bad;
}

void ServoBusModel::OnReadable()
{
    char chunk[512];
    // Reads until read returns nothing or fails, then parses everything taken at once.
    for (;;) {
        const qint64 afterNs = mLastLookNs;
        mLastLookNs = NowNs();
        const ssize_t n = ::read(mPty.masterFd(), chunk, sizeof chunk);
        if (n <= 0)
            break;
        Take(chunk, n, afterNs);
    }
    Parse();
}

void ServoBusModel::Parse()
{
    // Drops bytes from the front and discards chunk records that now lie wholly before
    // mInputOffset.
    const auto drop = [this](qsizetype count) {
        mInput.remove(0, count);
        mInputOffset += count;
        while (!mChunks.empty() && mChunks.front().end <= mInputOffset)
            mChunks.pop_front();
        while (!mArrivals.empty() && mArrivals.front().end <= mInputOffset)
            mArrivals.pop_front();
    };
    for (;;) {
        const qsizetype start = mInput.indexOf(QByteArray("\xFA\xAF", 2));
        if (start < 0) {
            // With no header, a trailing FA is kept because it may be the first half of a header
            // split across reads.
            const bool keep = !mInput.isEmpty() && At(mInput, mInput.size() - 1) == 0xFA;
            mStray += mInput.size() - (keep ? 1 : 0);
            drop(mInput.size() - (keep ? 1 : 0));
            return;
        }
        mStray += start;
        drop(start);
        // Bytes 2..6 (ID, flag, address, length, count) must be present before the size is known.
        if (mInput.size() < 7)
            return;
        const int id = At(mInput, 2);
        const int flag = At(mInput, 3);
        const int length = At(mInput, 5);
        const int count = At(mInput, 6);
        // A write to one servo with 2 data bytes is FA AF id 00 addr 02 count d0 d1 sum, 10 bytes.
        // A long write holds `count` records of `length` bytes each, ID included. Any other flag
        // has a fixed 8 bytes.
        qsizetype total = 8;
        if (flag == 0x00)
            total = id == 0 ? 8 + length * count : 8 + length;
        if (mInput.size() < total)
            return;
        const QByteArray packet = mInput.left(total);
        // Timings are read before drop discards the chunks that hold them.
        const qint64 firstNs = ReadNs(mInputOffset);
        const qint64 lastNs = ReadNs(mInputOffset + total - 1);
        const Chunk arrival = ChunkOf(mArrivals, mInputOffset);
        drop(total);
        const bool ok = Xor(packet, 2, total - 1) == At(packet, total - 1);
        mPackets.append(
            {packet, ok, mClock.elapsed(), firstNs, lastNs, arrival.afterNs, arrival.ns});
        // The waits are taken before echo and handlers, so anything written in response comes
        // before Settle ends them.
        const QList<BusReplyTime::Waiter> waiters = BusReplyTime::Get().Take(packet);
        if (mEcho)
            WriteRaw(packet);
        // Packets with a bad checksum are still recorded, echoed and signalled, but change no
        // servo.
        if (ok)
            Apply(packet);
        emit PacketReceived(packet);
        // After the handlers: what a test injects as an answer is on the line too.
        Settle(waiters);
    }
}

QList<ServoBusModel::Servo *> ServoBusModel::Targets(int id)
{
    QList<Servo *> targets;
    for (auto &[key, servo] : mServos) {
        // ID 255 reaches every servo.
        if (id == 255 || servo.memory[kId] == id)
            targets.append(&servo);
    }
    return targets;
}

void ServoBusModel::Apply(const QByteArray &packet)
{
    const int id = At(packet, 2);
    const quint8 flag = At(packet, 3);
    const int address = At(packet, 4);
    const int length = At(packet, 5);
    if (flag == 0x00 && id == 0) {
        const int count = At(packet, 6);
        for (int r = 0; r < count; ++r) {
            const QByteArray record = packet.mid(7 + r * length, length);
            if (Servo *servo = Find(At(record, 0)))
                ApplyWrite(*servo, address, record.mid(1));
        }
        return;
    }
    for (Servo *servo : Targets(id)) {
        switch (flag) {
        case 0x00:
            ApplyWrite(*servo, address, packet.mid(7, length));
            break;
        case 0x40:
            // 0x40 saves RAM addresses 0..29 into rom. 0x20 restores them and counts a restart.
            // 0x10 resets to factory settings with ID 1 and keeps the count of initialisations.
            std::copy(servo->memory.begin(), servo->memory.begin() + kRomSize, servo->rom.begin());
            break;
        case 0x20:
            std::copy(servo->rom.begin(), servo->rom.end(), servo->memory.begin());
            ++servo->restarts;
            break;
        case 0x10: {
            const int initialisations = servo->initialisations + 1;
            FactorySettings(*servo, 1);
            servo->initialisations = initialisations;
            break;
        }
        default:
            Answer(*servo, flag, packet);
            break;
        }
    }
}

// Bytes past kMemorySize are dropped. Touching either goal byte (address 31, length 1 counts)
// moves the present position to the goal at once.
void ServoBusModel::ApplyWrite(Servo &servo, int address, const QByteArray &data)
{
    for (qsizetype i = 0; i < data.size() && address + i < kMemorySize; ++i)
        servo.memory[address + i] = At(data, i);
    // The model's servos reach their goal at once.
    if (address <= kGoalPosition + 1 && address + data.size() > kGoalPosition) {
        servo.memory[kPresentPosition] = servo.memory[kGoalPosition];
        servo.memory[kPresentPosition + 1] = servo.memory[kGoalPosition + 1];
    }
}

void ServoBusModel::Answer(Servo &servo, quint8 flag, const QByteArray &request)
{
    int start = 0;
    int size = 0;
    if (mSilent || servo.silent || !Area(flag, start, size))
        return;
    // Reply layout is FD DF id flag start size 01, the data, then the XOR checksum; flag 0x07
    // gives 10 data bytes and 18 bytes in all.
    QByteArray reply("\xFD\xDF", 2);
    reply.append(static_cast<char>(servo.memory[kId]));
    reply.append(static_cast<char>(flag));
    reply.append(static_cast<char>(start));
    reply.append(static_cast<char>(size));
    reply.append(static_cast<char>(1));
    for (int i = 0; i < size; ++i)
        reply.append(static_cast<char>(servo.memory[start + i]));
    reply.append(static_cast<char>(Xor(reply, 2, reply.size())));
    int splitGapMs = mSplitGapMs;
    // A silenced reply is never delivered, so mRepliesSent and mDelivering stay unchanged and the
    // waits end at once.
    if (Spoil(reply, splitGapMs, request) && reply.isEmpty())
        return;
    Deliver(mGarbage + reply + mTrailing, splitGapMs);
}

bool ServoBusModel::Spoil(QByteArray &reply, int &splitGapMs, const QByteArray &request)
{
    // Every mFaultEvery-th answer is spoilt, with faults in enum order; with 3, answers 3, 6, 9
    // and 12 get Damaged, Split, Silent and Echo. XOR 0x5A on the middle byte makes the checksum
    // fail.
    ++mAnswered;
    if (mFaultEvery <= 0 || mAnswered % mFaultEvery != 0)
        return false;
    switch (static_cast<Fault>(mFaults++ % 4)) {
    case Fault::Damaged:
        reply[reply.size() / 2] = static_cast<char>(reply.at(reply.size() / 2) ^ 0x5A);
        break;
    case Fault::Split:
        splitGapMs = 30;
        break;
    case Fault::Silent:
        reply.clear();
        break;
    case Fault::Echo:
        reply.prepend(request);
        break;
    }
    return true;
}

void ServoBusModel::Deliver(const QByteArray &reply, int splitGapMs)
{
    // mDelivering rises now and falls only in Delivered, once the last part is written after any
    // delay and split gap.
    ++mRepliesSent;
    ++mDelivering;
    auto send = [this, reply, splitGapMs] {
        if (splitGapMs <= 0) {
            WriteRaw(reply);
            Delivered();
            return;
        }
        const qsizetype half = reply.size() / 2;
        WriteRaw(reply.left(half));
        QTimer::singleShot(splitGapMs, this, [this, rest = reply.mid(half)] {
            WriteRaw(rest);
            Delivered();
        });
    };
    if (mReplyDelayMs > 0)
        QTimer::singleShot(mReplyDelayMs, this, send);
    else
        send();
}

void ServoBusModel::Delivered()
{
    emit ReplySent();
    // Deferred waits end only when no reply at all is still on its way.
    if (--mDelivering > 0 || mUnsettled.isEmpty())
        return;
    const QList<BusReplyTime::Waiter> waiters = std::exchange(mUnsettled, {});
    Settle(waiters);
}

void ServoBusModel::Settle(const QList<BusReplyTime::Waiter> &waiters)
{
    // A vanished bus says nothing more: the line's loss ends those waits.
    if (waiters.isEmpty() || mPty.masterFd() < 0)
        return;
    // While a reply is pending, the waits are held so they end after its last byte.
    if (mDelivering > 0) {
        mUnsettled.append(waiters);
        return;
    }
    BusReplyTime::Get().End(waiters);
}

void ServoBusModel::WriteRaw(const QByteArray &bytes)
{
    if (mPty.masterFd() < 0)
        return;
    qsizetype done = 0;
    // Partial writes are continued; an error or a zero-byte write abandons the rest.
    while (done < bytes.size()) {
        const ssize_t n = ::write(
            mPty.masterFd(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}
