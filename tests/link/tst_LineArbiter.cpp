#include "link/LineArbiter.h"

#include "link/ServoLink.h"
#include "support/PtyPair.h"
#include "support/ServoBusModel.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Requests written by hand, with their checksum placeholder.
const QByteArray kAskAngleOf3 = Hex("FA AF 03 09 00 00 01 00");
const QByteArray kAskRomOfAll = Hex("FA AF FF 03 00 00 01 00");
const QByteArray kTorqueOn1 = Hex("FA AF 01 00 24 01 01 01 00");

using Status = LineArbiter::Result::Status;

// An exchange's wait that no test lasts long enough to see run out.
constexpr int kNeverMs = 600000;

} // namespace

class tst_LineArbiter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> mPty;
    std::unique_ptr<ServoBusModel> mBus;
    std::unique_ptr<ServoLink> mLink;
    std::unique_ptr<LineArbiter> mLine;

    // Runs one exchange to its end and returns its result.
    LineArbiter::Result Ask(const LineArbiter::Request &request, LineArbiter::Ticket ticket = 0)
    {
        std::optional<LineArbiter::Result> result;
        const LineArbiter::Outcome taken = mLine->Exchange(
            request, [&](const LineArbiter::Result &r) { result = r; }, ticket);
        if (!taken)
            qWarning("refused: %s", qPrintable(taken.reason));
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000))
            QTest::qFail("the exchange gave no result", __FILE__, __LINE__);
        return result.value_or(LineArbiter::Result {});
    }

    static LineArbiter::Request AngleOf3()
    {
        return {kAskAngleOf3, 0x09, 3, LineArbiter::kDefaultWaitMs, false};
    }

    static LineArbiter::Request IdCheck() { return {kAskRomOfAll, 0x03, 255, 300, true}; }

private slots:
    void init()
    {
        mPty = std::make_unique<PtyPair>();
        QVERIFY2(mPty->ok(), qPrintable(mPty->error()));
        mBus = std::make_unique<ServoBusModel>(*mPty);
        mLink = std::make_unique<ServoLink>();
        QVERIFY2(mLink->Open(mPty->slavePath(), 115200), qPrintable(mLink->ErrorText()));
        mLine = std::make_unique<LineArbiter>(mLink.get());
        mLine->SetConnected(true);
    }

    void cleanup()
    {
        mLine.reset();
        mLink.reset();
        mBus.reset();
        mPty.reset();
    }

    // The reply reaches the exchange as soon as it is complete, whatever the line adds.
    void aSoundReplyIsHandedOnAtOnce_data()
    {
        QTest::addColumn<bool>("echo");
        QTest::addColumn<int>("noiseMs");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("splitMs");
        QTest::newRow("clean line") << false << 0 << QByteArray() << 0;
        QTest::newRow("echoing adapter") << true << 0 << QByteArray() << 0;
        QTest::newRow("a stray byte every 5 ms") << false << 5 << QByteArray() << 0;
        QTest::newRow("echo and noise") << true << 5 << QByteArray() << 0;
        QTest::newRow("stray bytes behind the reply") << false << 0 << Hex("00 13") << 0;
        QTest::newRow("reply in two parts") << false << 0 << QByteArray() << 20;
    }

    void aSoundReplyIsHandedOnAtOnce()
    {
        QFETCH(bool, echo);
        QFETCH(int, noiseMs);
        QFETCH(QByteArray, after);
        QFETCH(int, splitMs);
        mBus->AddServo(3);
        mBus->SetEcho(echo);
        mBus->SetNoise(noiseMs);
        mBus->SetBytesAfterReply(after);
        mBus->SetSplitGapMs(splitMs);
        // A wait far longer than the test waits for a result: any result is the reply's own.
        LineArbiter::Request request = AngleOf3();
        request.waitMs = kNeverMs;
        const LineArbiter::Result result = Ask(request);
        QCOMPARE(result.status, Status::Reply);
        QCOMPARE(result.reply.left(7), Hex("FD DF 03 09 2A 12 01"));
        QCOMPARE(result.reply.size(), 26);
        QCOMPARE(result.replies, 1);
        QCOMPARE(mBus->Packets().front().bytes, Hex("FA AF 03 09 00 00 01 0B"));
    }

    void silenceAndOtherServosEndInSilence_data()
    {
        QTest::addColumn<QByteArray>("injected");
        QTest::newRow("nobody answers") << QByteArray();
        QTest::newRow("servo 4 answers instead")
            << Hex("FD DF 04 09 2A 12 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                   "3C");
        QTest::newRow("a damaged reply")
            << Hex("FD DF 03 09 2A 12 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                   "00");
    }

    void silenceAndOtherServosEndInSilence()
    {
        QFETCH(QByteArray, injected);
        connect(mBus.get(), &ServoBusModel::PacketReceived, this, [&] { mBus->Inject(injected); });
        const LineArbiter::Result result = Ask(AngleOf3());
        QCOMPARE(result.status, Status::Silent);
        QCOMPARE(result.replies, 0);
        QVERIFY(result.reply.isEmpty());
    }

    // "Several servos" is a second sound reply, never a stray byte or an echo.
    void aBroadcastCountsSoundRepliesOnly_data()
    {
        QTest::addColumn<int>("servos");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("replies");
        QTest::newRow("one servo") << 1 << false << QByteArray() << 1;
        QTest::newRow("one servo, trailing 00") << 1 << false << Hex("00") << 1;
        QTest::newRow("one servo, echoing adapter") << 1 << true << QByteArray() << 1;
        QTest::newRow("two servos") << 2 << false << QByteArray() << 2;
        QTest::newRow("two servos, echoing adapter") << 2 << true << Hex("00") << 2;
        QTest::newRow("none") << 0 << false << QByteArray() << 0;
    }

    void aBroadcastCountsSoundRepliesOnly()
    {
        QFETCH(int, servos);
        QFETCH(bool, echo);
        QFETCH(QByteArray, after);
        QFETCH(int, replies);
        for (int i = 0; i < servos; ++i)
            mBus->AddServo(5 + i);
        mBus->SetEcho(echo);
        mBus->SetBytesAfterReply(after);
        const LineArbiter::Result result = Ask(IdCheck());
        QCOMPARE(result.replies, replies);
        QCOMPARE(result.status, replies > 0 ? Status::Reply : Status::Silent);
        if (replies > 0)
            QCOMPARE(quint8(result.reply.at(2)), quint8(5));
    }

    // A busy machine can hold the bus up past any reply time: the line hears
    // it out all the same, and a line with nothing to say is heard at once,
    // however long the wait asked for.
    void theBusNotTheClockEndsAWait_data()
    {
        QTest::addColumn<int>("servos"); // IDs 3, 4, ...
        QTest::addColumn<bool>("broadcast");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("splitMs");
        QTest::addColumn<int>("replies");
        const int wait = LineArbiter::kDefaultWaitMs;
        QTest::newRow("a reply after the reply time") << 1 << false << wait << 3 * wait << 0 << 1;
        QTest::newRow("a reply split wider than the reply time")
            << 1 << false << wait << 0 << 3 * wait << 1;
        QTest::newRow("two broadcast replies after the wait")
            << 2 << true << wait << 3 * wait << 0 << 2;
        QTest::newRow("a silent servo, a wait no test outlasts")
            << 0 << false << kNeverMs << 0 << 0 << 0;
        QTest::newRow("a broadcast nobody answers, a wait no test outlasts")
            << 0 << true << kNeverMs << 0 << 0 << 0;
    }

    void theBusNotTheClockEndsAWait()
    {
        QFETCH(int, servos);
        QFETCH(bool, broadcast);
        QFETCH(int, waitMs);
        QFETCH(int, delayMs);
        QFETCH(int, splitMs);
        QFETCH(int, replies);
        for (int i = 0; i < servos; ++i)
            mBus->AddServo(3 + i);
        mBus->SetReplyDelayMs(delayMs);
        mBus->SetSplitGapMs(splitMs);
        LineArbiter::Request request = broadcast ? IdCheck() : AngleOf3();
        request.waitMs = waitMs;
        const LineArbiter::Result result = Ask(request);
        QCOMPARE(result.replies, replies);
        QCOMPARE(result.status, replies > 0 ? Status::Reply : Status::Silent);
    }

    // What the bus says to one exchange never ends the next, though it asks
    // the same at once.
    void theBusEndsOnlyTheExchangeItAnswered()
    {
        mBus->AddServo(3);
        std::optional<LineArbiter::Result> first;
        std::optional<LineArbiter::Result> second;
        QVERIFY(mLine->Exchange(AngleOf3(), [&](const LineArbiter::Result &r) {
            first = r;
            mBus->SetReplyDelayMs(3 * LineArbiter::kDefaultWaitMs);
            mLine->Exchange(AngleOf3(), [&](const LineArbiter::Result &next) { second = next; });
        }));
        QTRY_VERIFY_WITH_TIMEOUT(second.has_value(), 5000);
        QCOMPARE(first->status, Status::Reply);
        QCOMPARE(second->status, Status::Reply);
        QCOMPARE(mBus->Packets().size(), 2);
    }

    // Without the bus's word the line's own clock ends the wait: silence,
    // and a reply later than the wait, are no reply. (A busy machine only
    // makes the reply later still.)
    void theClockEndsAWaitWithoutTheBus_data()
    {
        QTest::addColumn<int>("servos");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("nobody answers") << 0 << 0;
        QTest::newRow("the reply comes after the wait") << 1 << 3 * LineArbiter::kDefaultWaitMs;
    }

    void theClockEndsAWaitWithoutTheBus()
    {
        QFETCH(int, servos);
        QFETCH(int, delayMs);
        for (int i = 0; i < servos; ++i)
            mBus->AddServo(3 + i);
        mBus->SetReplyDelayMs(delayMs);
        LineArbiter::WaitSeam *const seam = LineArbiter::SetWaitSeam(nullptr);
        const auto restore = qScopeGuard([seam] { LineArbiter::SetWaitSeam(seam); });
        QVERIFY(seam);
        const LineArbiter::Result result = Ask(AngleOf3());
        QCOMPARE(result.status, Status::Silent);
        QCOMPARE(result.replies, 0);
    }

    // Nothing goes out between a request and its reply; what was given later follows in order.
    void packetsWaitBehindAnExchangeInOrder()
    {
        mBus->AddServo(3);
        mBus->AddServo(1);
        mBus->SetReplyDelayMs(30);
        std::optional<LineArbiter::Result> result;
        QVERIFY(mLine->Exchange(AngleOf3(), [&](const LineArbiter::Result &r) { result = r; }));
        QVERIFY(mLine->Send(kTorqueOn1));
        QVERIFY(mLine->IsBusy());
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 3000);
        QCOMPARE(result->status, Status::Reply);
        QTRY_COMPARE_WITH_TIMEOUT(mBus->Packets().size(), 2, 3000);
        QCOMPARE(mBus->Packets().at(1).bytes, Hex("FA AF 01 00 24 01 01 01 24"));
        QVERIFY(mBus->Packets().at(1).atMs >= mBus->Packets().at(0).atMs + 30);
        QVERIFY(!mLine->IsBusy());
    }

    // A run chained from its own results, as the read-back asks servo after servo.
    void aHeldRunChainsItsExchangesAndKeepsOthersOut()
    {
        for (int id = 1; id <= 4; ++id)
            mBus->AddServo(id);
        const LineArbiter::Grant grant = mLine->Hold(QStringLiteral("the pose read-back"));
        QVERIFY(grant);
        QList<int> answered;
        std::function<void(int)> ask = [&](int id) {
            LineArbiter::Request request {
                Hex("FA AF 00 09 00 00 01 00"), 0x09, id, LineArbiter::kDefaultWaitMs, false};
            request.packet[2] = char(id);
            mLine->Exchange(
                request,
                [&, id](const LineArbiter::Result &r) {
                    answered.append(r.status == Status::Reply ? quint8(r.reply.at(2)) : -id);
                    if (id < 4)
                        ask(id + 1);
                },
                grant.ticket);
        };
        ask(1);

        const LineArbiter::Outcome refused = mLine->Send(kTorqueOn1);
        QVERIFY(!refused);
        QCOMPARE(refused.reason,
            QStringLiteral("The servo line is busy: the pose read-back is using it."));
        QVERIFY(!mLine->Exchange(IdCheck(), [](const LineArbiter::Result &) {}));
        QVERIFY(!mLine->Hold(QStringLiteral("motion playback")));

        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 4, 3000);
        QCOMPARE(answered, (QList<int> {1, 2, 3, 4}));
        QCOMPARE(mBus->Packets().size(), 4);

        QSignalSpy freed(mLine.get(), &LineArbiter::LineFreed);
        mLine->Release(grant.ticket);
        QCOMPARE(freed.count(), 1);
        QVERIFY(mLine->Send(kTorqueOn1));
        // A stale ticket frees nothing.
        const LineArbiter::Grant next = mLine->Hold(QStringLiteral("motion playback"));
        QVERIFY(next);
        mLine->Release(grant.ticket);
        QVERIFY(mLine->IsHeld());
        QVERIFY(mLine->Send(kTorqueOn1, next.ticket));
    }

    void nothingGoesOutWhileNotConnected()
    {
        mLine->SetConnected(false);
        const LineArbiter::Outcome send = mLine->Send(kTorqueOn1);
        QVERIFY(!send);
        QCOMPARE(send.reason, QStringLiteral("The servo tester is not connected."));
        QVERIFY(!mLine->Exchange(AngleOf3(), [](const LineArbiter::Result &) {}));
        QVERIFY(!mLine->Hold(QStringLiteral("motion playback")));
        QVERIFY(!mLine->Send(QByteArray()));
        mLine->SetConnected(true);
        QVERIFY(!mLine->Send(QByteArray()));
        QVERIFY(mLine->Send(kTorqueOn1));
        QTRY_COMPARE_WITH_TIMEOUT(mBus->Packets().size(), 1, 3000);
    }

    // A lost device ends the exchange in flight and those queued, each with the
    // reason, and the hold with them; nobody waits for a time-out that never comes.
    void aLostDeviceEndsEveryExchangeWithItsReason()
    {
        mBus->AddServo(3);
        mBus->SetSilent(true);
        // The device goes once it has read the first request, before any answer.
        connect(mBus.get(), &ServoBusModel::PacketReceived, mBus.get(), [this] { mBus->Vanish(); });
        const LineArbiter::Grant grant = mLine->Hold(QStringLiteral("the pose read-back"));
        QList<LineArbiter::Result> results;
        auto keep = [&](const LineArbiter::Result &r) { results.append(r); };
        QVERIFY(mLine->Exchange(AngleOf3(), keep, grant.ticket));
        QVERIFY(mLine->Exchange(AngleOf3(), keep, grant.ticket));
        QSignalSpy freed(mLine.get(), &LineArbiter::LineFreed);
        QSignalSpy lost(mLine.get(), &LineArbiter::LineLost);
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 3000);
        QCOMPARE(mBus->Packets().size(), 1);
        for (const LineArbiter::Result &r : results) {
            QCOMPARE(r.status, Status::Lost);
            QVERIFY(!r.reason.isEmpty());
        }
        QCOMPARE(freed.count(), 1);
        QCOMPARE(lost.count(), 1);
        QVERIFY(lost.front().front().toString().startsWith("The serial device is gone"));
        QVERIFY(!mLine->IsHeld());
    }

    // What the link cannot queue is refused at once, with the reason, to the
    // sender; whatever was taken reaches the line, in order, once it drains.
    void aStalledLineRefusesWhatItCannotTake()
    {
        mBus->AddServo(3);
        mBus->SetReading(false);
        // An exchange first: the packets given after it wait in the arbiter's own queue.
        std::optional<LineArbiter::Result> asked;
        QVERIFY(mLine->Exchange(AngleOf3(), [&](const LineArbiter::Result &r) { asked = r; }));
        QByteArray packet = Hex("FA AF 00 00 1E 05 18") + QByteArray(24 * 5 + 1, char(0x11));
        int taken = 0;
        LineArbiter::Outcome sent;
        for (; taken < 2000; ++taken) {
            packet[7] = char(taken % 256);
            sent = mLine->Send(packet);
            if (!sent)
                break;
        }
        QVERIFY2(taken < 2000, "every send was taken");
        QVERIFY2(sent.reason.contains("not taking bytes fast enough"), qPrintable(sent.reason));
        mBus->SetReading(true);
        QTRY_VERIFY_WITH_TIMEOUT(asked.has_value(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(mBus->Packets().size(), qsizetype(taken + 1), 10000);
        for (int i = 0; i < taken; ++i)
            QCOMPARE(quint8(mBus->Packets().at(i + 1).bytes.at(7)), quint8(i % 256));
        QVERIFY(mLink->IsOpen());
    }

    // A send never waits for the wire, and a stalled device is let go within its bound.
    void aStalledDeviceIsLetGoWithoutWaiting()
    {
        QSignalSpy lost(mLink.get(), &ServoLink::DeviceLost);
        mBus->SetReading(false);
        const QByteArray packet = Hex("FA AF 00 00 1E 05 18") + QByteArray(24 * 5, char(0x11));
        // More than the pseudo-terminal can hold: the rest waits in the backlog,
        // so the sends came back before their bytes were written.
        for (int i = 0; i < 300; ++i)
            QVERIFY(mLine->Send(packet + Hex("00")));
        QVERIFY(mLine->Backlog() > 0);
        // Within the wire time of what waits, the system's queue included, plus the slack.
        QVERIFY(lost.wait(ServoLink::kWriteSlackMs + mLink->WireMs(mLink->Unsent()) + 5000));
        QVERIFY(!mLink->IsOpen());
        QVERIFY(!mLine->Send(kTorqueOn1));
    }
};

QTEST_GUILESS_MAIN(tst_LineArbiter)
#include "tst_LineArbiter.moc"
