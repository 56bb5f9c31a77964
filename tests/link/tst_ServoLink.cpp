#include "link/ServoLink.h"

#include "link/ReplyReader.h"
#include "support/PtyPair.h"
#include "support/ServoBusModel.h"

#include <QAtomicInt>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
} // namespace

class tst_ServoLink : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> mPty;
    std::unique_ptr<ServoBusModel> mBus;
    std::unique_ptr<ServoLink> mLink;

private slots:
    void init()
    {
        mPty = std::make_unique<PtyPair>();
        QVERIFY2(mPty->ok(), qPrintable(mPty->error()));
        mBus = std::make_unique<ServoBusModel>(*mPty);
        mLink = std::make_unique<ServoLink>();
        QVERIFY2(mLink->Open(mPty->slavePath(), 115200), qPrintable(mLink->ErrorText()));
    }

    void cleanup()
    {
        mLink.reset();
        mBus.reset();
        mPty.reset();
    }

    // The pseudo-terminal refuses DTR; the link is open all the same.
    void opensAPseudoTerminalByPath()
    {
        QVERIFY(mLink->IsOpen());
        QCOMPARE(mLink->BaudRate(), 115200);
        QVERIFY(mLink->ErrorText().isEmpty());
    }

    void aSecondOpenIsRefused()
    {
        QVERIFY(!mLink->Open(mPty->slavePath(), 9600));
        QVERIFY(mLink->IsOpen());
        QCOMPARE(mLink->BaudRate(), 115200);
    }

    void openFailuresSayWhy_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("no port chosen") << QString();
        QTest::newRow("missing device") << QStringLiteral("/dev/roru-no-such-device");
    }

    void openFailuresSayWhy()
    {
        QFETCH(QString, port);
        ServoLink other;
        QVERIFY(!other.Open(port, 115200));
        QVERIFY(!other.IsOpen());
        QVERIFY(!other.ErrorText().isEmpty());
    }

    void sentBytesReachTheBus()
    {
        QSignalSpy received(mBus.get(), &ServoBusModel::PacketReceived);
        mBus->AddServo(1);
        QVERIFY(mLink->Send(Hex("FA AF 01 00 24 01 01 01 24")));
        QVERIFY(received.wait(2000));
        QCOMPARE(mBus->Packets().size(), 1);
        QCOMPARE(mBus->Packets().front().bytes, Hex("FA AF 01 00 24 01 01 01 24"));
        QCOMPARE(mBus->Find(1)->memory[ServoBusModel::kTorque], quint8(1));
    }

    void aReplyComesBackAndStaleBytesCanBeDropped()
    {
        mBus->AddServo(3);
        mBus->Inject(Hex("11 22 33"));
        QSignalSpy data(mLink.get(), &ServoLink::DataAvailable);
        QVERIFY(data.wait(2000));
        QCOMPARE(mLink->Peek(), Hex("11 22 33"));
        mLink->DiscardInput();
        QVERIFY(mLink->Peek().isEmpty());

        ReplyReader reader;
        reader.Expect(0x09, 3);
        QVERIFY(mLink->Send(Hex("FA AF 03 09 00 00 01 0B")));
        QTRY_VERIFY_WITH_TIMEOUT((reader.Feed(mLink->Read()), !reader.Pending()), 2000);
        const std::optional<QByteArray> reply = reader.TakeReply();
        QVERIFY(reply);
        QCOMPARE(reply->left(7), Hex("FD DF 03 09 2A 12 01"));
    }

    void sendingOnAClosedLinkFailsQuietly()
    {
        mLink->Close();
        QVERIFY(!mLink->IsOpen());
        QVERIFY(!mLink->Send(Hex("FA AF 01 20 FF 00 00 DE")));
        mLink->DiscardInput();
        QVERIFY(mLink->Read().isEmpty());
        QVERIFY(mBus->Packets().isEmpty());
    }

    void aVanishingDeviceClosesTheLink()
    {
        QSignalSpy lost(mLink.get(), &ServoLink::DeviceLost);
        mBus->Vanish();
        QVERIFY(lost.wait(2000));
        QCOMPARE(lost.count(), 1);
        QVERIFY(!mLink->IsOpen());
        QVERIFY(!mLink->ErrorText().isEmpty());
        // The loss's own reason, not one left over from the refused DTR call at open.
        const QString reason = lost.front().front().toString();
        QVERIFY2(!reason.contains("Inappropriate ioctl"), qPrintable(reason));
        QVERIFY2(!reason.contains("Unknown error"), qPrintable(reason));
        QVERIFY(!mLink->Send(Hex("FA AF 01 20 FF 00 00 DE")));
    }

    // Writes never wait for the line; once it stops taking bytes, the backlog
    // is bounded and the link is closed within the write bound.
    void aStalledDeviceClosesTheLink()
    {
        QSignalSpy lost(mLink.get(), &ServoLink::DeviceLost);
        mBus->SetReading(false);
        const QByteArray chunk(1024, char(0x55));
        int sent = 0;
        while (sent < 1000 && mLink->Send(chunk))
            ++sent;
        QVERIFY(sent < 1000);
        QVERIFY(mLink->Backlog() <= ServoLink::kMaxBacklog);
        QVERIFY(lost.wait(mLink->WireMs(mLink->Unsent()) + ServoLink::kWriteSlackMs + 5000));
        QCOMPARE(lost.count(), 1);
        QVERIFY(!mLink->IsOpen());
        // The message says what never reached the line.
        const QString reason = lost.front().front().toString();
        QVERIFY2(reason.startsWith("The serial device stopped taking bytes."), qPrintable(reason));
        QVERIFY2(reason.contains(QRegularExpression("\\d+ packets were not sent \\(\\d+ bytes\\)")),
            qPrintable(reason));
    }

    // A sender that waits for each packet's wire time, as the playback does,
    // on a device that has stopped reading: once the system takes no more,
    // the link lets the device go, though no report of the last write that
    // filled the system's queue ever comes.
    void aPacedSenderMeetsTheStall()
    {
        QSignalSpy lost(mLink.get(), &ServoLink::DeviceLost);
        mBus->SetReading(false);
        const QByteArray packet = Hex("FA AF 00 00 1E 05 18") + QByteArray(24 * 5 + 1, char(0x22));
        int sent = 0;
        while (mLink->IsOpen() && sent < 5000) {
            QVERIFY(mLink->Send(packet));
            ++sent;
            const qint64 mark = mLink->Accepted();
            QTRY_VERIFY_WITH_TIMEOUT(!mLink->IsOpen() || mLink->NsUntilOnWire(mark) == 0,
                mLink->WireMs(mLink->Unsent()) + ServoLink::kWriteSlackMs + 10000);
        }
        QVERIFY(!mLink->IsOpen());
        QCOMPARE(lost.count(), 1);
        // Only the packet that found the queue full is unsent, wholly or in part.
        const QString reason = lost.front().front().toString();
        const QRegularExpressionMatch unsent = QRegularExpression(
            "^The serial device stopped taking bytes\\. 1 packet was not sent \\((\\d+) "
            "bytes\\)\\.$")
                                                   .match(reason);
        QVERIFY2(unsent.hasMatch(), qPrintable(reason));
        QVERIFY2(unsent.captured(1).toInt() >= 1 && unsent.captured(1).toInt() <= packet.size(),
            qPrintable(reason));
    }

    // A line that drains at its rate behind a queue the driver does not count:
    // a pseudo-terminal holds kilobytes and wakes its writer only once they
    // have nearly gone, so the few bytes waiting behind them are taken only
    // after the queue's whole wire time. Slow is not stalled: the link stays
    // open and every packet arrives, in order.
    void aSlowLineIsNotTakenForAStalledOne()
    {
        constexpr int kBaud = 115200;
        // The reader works on a thread of its own, so nothing but the line
        // itself wakes this one while it waits.
        mBus.reset();
        QThread thread;
        thread.start();
        QObject context;
        context.moveToThread(&thread);
        ServoBusModel *bus = nullptr;
        QAtomicInt arrived = 0;
        QAtomicInt expected = -1;
        QObject waiter;
        QEventLoop loop;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                bus = new ServoBusModel(*mPty);
                bus->SetReading(false);
                connect(bus, &ServoBusModel::PacketReceived, bus, [&](const QByteArray &packet) {
                    if (quint8(packet[7]) == arrived.loadRelaxed() % 256)
                        arrived.ref();
                    if (arrived.loadRelaxed() == expected.loadRelaxed())
                        QMetaObject::invokeMethod(&waiter, [&] { loop.quit(); });
                });
            },
            Qt::BlockingQueuedConnection);
        // Fill the system's queue while nobody reads, until a little waits behind it.
        int sent = 0;
        const auto send = [&] {
            // A long write of 24 records; its first record's ID byte counts the packets.
            QByteArray packet = Hex("FA AF 00 00 1E 05 18") + QByteArray(24 * 5, char(0x01));
            packet[7] = char(sent % 256);
            packet.append(char(0));
            ++sent;
            return mLink->Send(packet);
        };
        while (sent < 2000) {
            QVERIFY(send());
            // The port writes from the event loop; what it cannot hand over stays behind.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            if (mLink->Backlog() > 0)
                break;
        }
        QVERIFY(mLink->Backlog() > 0);
        for (int i = 0; i < 4; ++i)
            QVERIFY(send());
        QSignalSpy lost(mLink.get(), &ServoLink::DeviceLost);
        connect(mLink.get(), &ServoLink::DeviceLost, &loop, &QEventLoop::quit);
        expected.storeRelaxed(sent);
        QMetaObject::invokeMethod(
            &context, [&] { bus->SetPacedReading(kBaud); }, Qt::BlockingQueuedConnection);
        QTimer::singleShot(mLink->WireMs(mLink->Unsent()) * 3 + 5000, &loop, &QEventLoop::quit);
        if (arrived.loadRelaxed() < sent)
            loop.exec();
        QMetaObject::invokeMethod(
            &context,
            [&] {
                delete bus;
                context.moveToThread(thread.thread());
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        QVERIFY2(lost.isEmpty(), lost.isEmpty() ? "" : qPrintable(lost.front().front().toString()));
        QCOMPARE(arrived.loadRelaxed(), sent);
        QVERIFY(mLink->IsOpen());
    }

    void theBusAppliesLongWritesAndIgnoresDamagedPackets()
    {
        mBus->AddServo(1);
        mBus->AddServo(2);
        QSignalSpy received(mBus.get(), &ServoBusModel::PacketReceived);
        QVERIFY(mLink->Send(Hex("FA AF 00 00 1E 05 02 01 00 00 50 00 02 D4 FE 50 00 30")));
        QVERIFY(mLink->Send(Hex("FA AF 01 00 24 01 01 01 00")));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 2000);
        QCOMPARE(mBus->Int16At(2, ServoBusModel::kGoalPosition), qint16(-300));
        QCOMPARE(mBus->Int16At(2, ServoBusModel::kGoalTime), qint16(80));
        QCOMPARE(mBus->Int16At(1, ServoBusModel::kGoalTime), qint16(80));
        QVERIFY(!mBus->Packets().at(1).checksumOk);
        QCOMPARE(mBus->Find(1)->memory[ServoBusModel::kTorque], quint8(0));
    }
};

QTEST_GUILESS_MAIN(tst_ServoLink)
#include "tst_ServoLink.moc"
