/*
 * Drives the servo tester window through ServoWinHarness by pressing its buttons, over one
 * connection to the servo-bus model that is opened in initTestCase and kept for every case. Each
 * case adds servos or shapes the line, presses the test, Check ID or Up buttons, and waits for the
 * sequencer to go idle. It then compares the packets the bus received, the selected and stored
 * IDs, the lit LEDs and any message text. init brings the window back to idle on servo 1 with a
 * reset bus, and cleanup fails any case that sent an ID no servo holds.
 */
#include "link/ServoWinHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <functional>

namespace {
QByteArray Hex(const char *text)
{
    return ServoWinHarness::Hex(text);
}
using Action = std::function<void(ServoWin *)>;
using Check = std::function<bool(ServoBusModel &)>;
using Line = std::function<void(ServoBusModel &)>;
} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Line)

// The tester board's sequences against the servo-bus model, over one connection.
class tst_ServoTester : public QObject
{
    Q_OBJECT

private:
    // Shared by all cases; its bus and window outlive each case, which is why init resets them.
    ServoWinHarness h;

private slots:
    void initTestCase()
    {
        // Start needs a pseudo-terminal, and the failure message names that cause.
        QVERIFY2(h.Start(), "no pseudo-terminal for the servo bus");
        QVERIFY(h.Connect());
        h.UseOwnClock();
    }

    void cleanupTestCase() { QVERIFY(h.Stop()); }

    // Whatever a case did, no ID outside the servos' reached the line.
    void cleanup() { QCOMPARE(h.bus->PacketsWithBadId(), QList<QByteArray>()); }

    // Each case starts idle, on servo 1, with a quiet line.
    void init()
    {
        h.CloseMessages();
        // Waits up to 8 s for a sequence a previous case left running, so none of its packets land
        // after the bus reset below.
        QTRY_VERIFY_WITH_TIMEOUT(h.win->Sequencer().IsIdle(), 8000);
        h.StoreId(1);
        h.win->AllMoveCB()->setChecked(false);
        h.bus->Reset();
        QVERIFY(h.win->IsConnected());
    }

    // Each row gives the servos on the bus, a change to the line, the ID the check should select
    // and whether a message is expected. With zero or two servos the selection falls back to 1.
    void checkIdFindsTheOneServo_data()
    {
        QTest::addColumn<QList<int>>("servos");
        QTest::addColumn<Line>("line");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("message");
        const Line quiet = [](ServoBusModel &) {};
        const Line echo = [](ServoBusModel &bus) { bus.SetEcho(true); };
        QTest::newRow("one servo, ID 7") << QList<int> {7} << quiet << 7 << false;
        QTest::newRow("no servo") << QList<int> {} << quiet << 1 << true;
        QTest::newRow("two servos") << QList<int> {3, 4} << quiet << 1 << true;
        // A single extra zero byte after the reply still leaves servo 7 found.
        QTest::newRow("a stray 00 behind the reply")
            << QList<int> {7} << Line([](ServoBusModel &bus) { bus.SetBytesAfterReply(Hex("00")); })
            << 7 << false;
        // The echoing line returns the sent request as well; the single servo is still found.
        QTest::newRow("echoing adapter") << QList<int> {7} << echo << 7 << false;
        QTest::newRow("two servos, echoing adapter") << QList<int> {3, 4} << echo << 1 << true;
        QTest::newRow("a stray byte every 5 ms")
            << QList<int> {7} << Line([](ServoBusModel &bus) { bus.SetNoise(5); }) << 7 << false;
    }

    void checkIdFindsTheOneServo()
    {
        QFETCH(QList<int>, servos);
        QFETCH(Line, line);
        QFETCH(int, selected);
        QFETCH(bool, message);
        for (int id : servos)
            h.bus->AddServo(id);
        line(*h.bus);
        // Check ID selects 255 at once, so its request goes out as a broadcast before any reply
        // arrives.
        QTest::mouseClick(h.win->PushButton12(), Qt::LeftButton);
        QCOMPARE(h.win->Sid(), 255);
        const QList<QByteArray> packets = h.WaitForPackets(1);
        QCOMPARE(packets.front().toHex(' '), Hex("FA AF FF 03 00 00 01 FD").toHex(' '));
        QTRY_VERIFY_WITH_TIMEOUT(h.win->Sequencer().IsIdle(), 3000);
        QCOMPARE(h.win->Sid(), selected);
        QCOMPARE(h.win->StockID(), selected);
        QCOMPARE(h.LitLeds(), QString::number(selected));
        QCOMPARE(h.Messages().size(), message ? 1 : 0);
        if (message)
            QVERIFY(h.Messages().front().startsWith(QStringLiteral("Not get\u2026\n")));
        // Only the broadcast request reaches the line, whatever the row.
        QCOMPARE(h.bus->Packets().size(), 1);
    }

    // Every servo on the line would take the new ID: with two, nothing is set.
    void longPressRefusesTwoServos()
    {
        h.bus->AddServo(1);
        h.bus->AddServo(2);
        h.StoreId(5);
        // A press of kLongPressMs arms the ID set, which starts when the button is released.
        QVERIFY(h.PressFor(h.win->testBtn(), h.kLongPressMs));
        QVERIFY(h.win->SetIDArmed());
        h.Release(h.win->testBtn());
        QTRY_VERIFY_WITH_TIMEOUT(h.win->Sequencer().IsIdle(), 5000);
        QCOMPARE(h.Messages().size(), 1);
        QVERIFY(h.Messages().front().startsWith(QStringLiteral("Two or more servos answered")));
        // Only the check's request is sent, neither servo changes its ID, and the LEDs keep the
        // stored 5.
        QCOMPARE(h.WaitForPackets(1), QList<QByteArray>({Hex("FA AF FF 03 00 00 01 FD")}));
        QVERIFY(h.bus->Find(1) && h.bus->Find(2));
        QCOMPARE(h.LitLeds(), QStringLiteral("5"));
    }

    // A refused ID shows the stored ID again, never the blinking board.
    void longPressRefusesAnIdNoServoCanHold()
    {
        h.bus->AddServo(1);
        h.StoreId(4);
        // This ID is refused before anything is sent, and the stored 4 shows again.
        h.win->ServoIdCB()->setEditText(QStringLiteral("300"));
        QVERIFY(h.PressFor(h.win->testBtn(), h.kLongPressMs));
        QVERIFY(h.win->SetIDArmed());
        h.Release(h.win->testBtn());
        QCOMPARE(h.Messages().size(), 1);
        QCOMPARE(h.LitLeds(), QStringLiteral("4"));
        QVERIFY(h.win->Sequencer().IsIdle());
        QVERIFY(h.bus->Packets().isEmpty());
    }

    // The line taken by another run halfway: the sequence stops and says why.
    void anIdSetStopsWhenASendIsRefused()
    {
        h.bus->AddServo(1);
        h.win->ServoIdCB()->setEditText(QStringLiteral("5"));
        LineArbiter::Ticket other = 0;
        // Byte 3 is the flag. The first packet with flag 00 is the set-ID write, since the check
        // uses 03. Holding the line for another user at that point makes the following ROM write
        // refused.
        connect(h.bus.get(), &ServoBusModel::PacketReceived, this, [&](const QByteArray &p) {
            if (quint8(p.at(3)) == 0x00 && other == 0)
                other = h.win->Line()->Hold(QStringLiteral("motion playback")).ticket;
        });
        QVERIFY(h.PressFor(h.win->testBtn(), h.kLongPressMs));
        QVERIFY(h.win->SetIDArmed());
        h.Release(h.win->testBtn());
        QTRY_VERIFY_WITH_TIMEOUT(h.win->Sequencer().IsIdle(), 5000);
        // Disconnected first so no later packet takes a second ticket. The ticket is then released
        // so that later cases find the line free.
        disconnect(h.bus.get(), nullptr, this, nullptr);
        QVERIFY(other != 0);
        h.win->Line()->Release(other);
        QCOMPARE(h.Messages().size(), 1);
        QCOMPARE(h.Messages().front(),
            QStringLiteral("The new ID could not be sent; the servo keeps its ID.\nThe servo line "
                           "is busy: motion playback is using it."));
        QCOMPARE(h.bus->Packets().size(), 2); // the check and the new ID, no ROM write
        QCOMPARE(h.LitLeds(), QStringLiteral("1"));
    }

    void shortPressChecksThenTurnsTheServoFound()
    {
        h.bus->AddServo(7);
        h.Press(h.win->testBtn());
        h.Release(h.win->testBtn());
        // The sequence is still running after the release, so the clicks that follow arrive while
        // it checks.
        QVERIFY(!h.win->Sequencer().IsIdle());
        // Pressed again while it checks or turns: refused, and Check ID too.
        h.Click(h.win->testBtn());
        QTest::mouseClick(h.win->PushButton12(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            h.win->Sequencer().state() == TesterSequencer::State::RotationTest, 3000);
        h.Click(h.win->testBtn());
        QTest::mouseClick(h.win->PushButton12(), Qt::LeftButton);
        // Six packets: the check, torque on, goals 300, -300 and 0, then torque off.
        const QList<QByteArray> packets = h.WaitForPackets(6);
        QTRY_VERIFY_WITH_TIMEOUT(h.win->Sequencer().IsIdle(), 5000);
        const QList<QByteArray> expected = {
            Hex("FA AF FF 03 00 00 01 FD"),
            Hex("FA AF 07 00 24 01 01 01 22"),
            Hex("FA AF 07 00 1E 02 01 2C 01 37"),
            Hex("FA AF 07 00 1E 02 01 D4 FE 30"),
            Hex("FA AF 07 00 1E 02 01 00 00 1A"),
            Hex("FA AF 07 00 24 01 01 00 23"),
        };
        // A probe behind the test shows the line read to its end.
        QVERIFY(h.win->DoSend(Hex("FA AF 07 20 FF 00 00 00")));
        // The probe's placeholder 00 is sealed on the way out (07^20^FF^00^00 = D8). Its arriving
        // seventh shows that no test packet came after it.
        QCOMPARE(h.WaitForPackets(7).size(), expected.size() + 1);
        QCOMPARE(
            h.bus->Packets().back().bytes.toHex(' '), Hex("FA AF 07 20 FF 00 00 D8").toHex(' '));
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(packets[i].toHex(' '), expected[i].toHex(' '));
        QCOMPARE(h.win->Sid(), 7);
        QCOMPARE(h.bus->Find(7)->memory[ServoBusModel::kTorque], quint8(0));
    }

    void aRotationTestKeepsItsServoWhenUpIsPressed()
    {
        h.bus->AddServo(7);
        h.bus->AddServo(1);
        // Servo 1 stays silent, so only 7 answers the check although the stored ID is 1.
        h.bus->Find(1)->silent = true;
        h.Press(h.win->testBtn());
        h.Release(h.win->testBtn());
        QTRY_VERIFY_WITH_TIMEOUT(h.bus->Packets().size() >= 3, 5000);
        // Up, pressed mid-test, changes the shown ID, yet every packet after the check still goes
        // to 7.
        h.Press(h.win->UpDwBtn(0));
        h.Release(h.win->UpDwBtn(0));
        QTRY_VERIFY_WITH_TIMEOUT(h.win->Sequencer().IsIdle(), 5000);
        for (const ServoBusModel::Packet &packet : h.bus->Packets().mid(1))
            QCOMPARE(quint8(packet.bytes.at(2)), quint8(7));
    }

    // Only a press longer than 120 ticks arms the ID set; then the ID check finds no servo.
    void aPressArmsTheIdSetOnlyPastItsLength()
    {
        // Holding for exactly the limit leaves the set unarmed; one more frame at 60 per second,
        // 1000/60 + 1 = 17 ms, arms it.
        QVERIFY(h.PressFor(h.win->testBtn(), h.kLongPressLimitMs));
        QVERIFY(!h.win->SetIDArmed());
        QVERIFY(h.HoldFor(h.win->testBtn(), 1000 / 60 + 1));
        QVERIFY(h.win->SetIDArmed());
        h.Release(h.win->testBtn());
        // With no servo on the bus, the check sends only its request and shows one message.
        QTRY_VERIFY_WITH_TIMEOUT(h.win->Sequencer().IsIdle(), 5000);
        QCOMPARE(h.Messages().size(), 1);
        QCOMPARE(h.WaitForPackets(1), QList<QByteArray>({Hex("FA AF FF 03 00 00 01 FD")}));
    }

    void longPressGivesTheShownIdToTheServo()
    {
        h.bus->AddServo(1);
        // Four Up presses move the shown ID from 1 to 5.
        for (int i = 0; i < 4; ++i) {
            h.Press(h.win->UpDwBtn(0));
            h.Release(h.win->UpDwBtn(0));
        }
        QCOMPARE(h.LitLeds(), QStringLiteral("5"));
        QVERIFY(h.PressFor(h.win->testBtn(), h.kLongPressMs));
        QVERIFY(h.win->SetIDArmed());
        h.Release(h.win->testBtn());
        // While the set runs, the LEDs show this fixed pattern; the stored ID returns once the
        // sequencer is idle.
        QCOMPARE(h.LitLeds(), QStringLiteral("10 20 1 2 3 4 5 6 7 8 9"));
        // The ID check's own request first: exactly one servo must be listening.
        const QList<QByteArray> packets = h.WaitForPackets(4);
        // After the check come the ID write, the ROM write and the restart, each addressed to 255.
        QCOMPARE(packets,
            QList<QByteArray>({Hex("FA AF FF 03 00 00 01 FD"), Hex("FA AF FF 00 04 01 01 05 FE"),
                Hex("FA AF FF 40 FF 00 00 40"), Hex("FA AF FF 20 FF 00 00 20")}));
        QTRY_VERIFY_WITH_TIMEOUT(h.win->Sequencer().IsIdle(), 5000);
        QCOMPARE(h.LitLeds(), QStringLiteral("5"));
        ServoBusModel::Servo *servo = h.bus->Find(5);
        QVERIFY(servo);
        // The model now holds the servo at ID 5 in ROM and counts one restart.
        QCOMPARE(servo->rom[ServoBusModel::kId], quint8(5));
        QCOMPARE(servo->restarts, 1);
    }
};

// QTEST_MAIN, unlike the GUI-less packet tests, because these cases create and click widgets.
QTEST_MAIN(tst_ServoTester)
#include "tst_ServoTester.moc"
