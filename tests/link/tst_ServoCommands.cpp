/*
 * Drives the ServoWin command panel through ServoWinHarness against a servo-bus model, over one
 * connection shared by every case. initTestCase starts and connects once. init puts the panel back
 * on servo 1 and resets the model, and cleanup fails any case in which a packet with an ID outside
 * the servos reached the line. Data-driven cases pair a panel Action with the exact packet
 * expected on the wire and a Check run on the model afterwards. Other cases cover refused IDs,
 * replies under echo, splitting, delay and garbage, ID selection and the read-out window.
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

// These declarations let the std::function aliases sit in QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Line)

// The command panel against the servo-bus model, over one connection.
class tst_ServoCommands : public QObject
{
    Q_OBJECT

private:
    // One harness serves the whole run, so init and cleanup are what keep one case's state out of
    // the next.
    ServoWinHarness h;

private slots:
    void initTestCase()
    {
        QVERIFY2(h.Start(), "no pseudo-terminal for the servo bus");
        QVERIFY(h.Connect());
    }

    void cleanupTestCase() { QVERIFY(h.Stop()); }

    // Whatever a case did, no ID outside the servos' reached the line.
    void cleanup() { QCOMPARE(h.bus->PacketsWithBadId(), QList<QByteArray>()); }

    // Each case starts from servo 1 selected and a quiet line.
    void init()
    {
        h.CloseMessages();
        // Blocking the slider's signals while centring it keeps this reset from sending a move.
        const QSignalBlocker quiet(h.win->Slider1());
        h.win->Slider1()->setValue(ServoWin::kSliderCentre);
        h.win->ServoIdCB()->setEditText(QStringLiteral("1"));
        h.win->DirPM()->setCurrentIndex(1);
        h.win->Baud2PM()->setCurrentIndex(6);
        h.win->ToIdPM()->setCurrentIndex(1);
        h.bus->Reset();
        QVERIFY(h.win->IsConnected());
    }

    void settingCommandsReachTheServo_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<Check>("check");
        auto click = [](const char *button) {
            return Action([button](ServoWin *w) { w->findChild<QPushButton *>(button)->click(); });
        };
        // The last byte is the XOR from the ID on: 01^00^24^01^01^01 gives 0x24.
        QTest::newRow("torque on") << click("PushButton1") << Hex("FA AF 01 00 24 01 01 01 24")
                                   << Check([](ServoBusModel &bus) {
                                          return bus.Find(1)->memory[ServoBusModel::kTorque] == 1;
                                      });
        QTest::newRow("goal 100 degrees")
            << click("PushButton3") << Hex("FA AF 01 00 1E 02 01 E8 03 F7")
            << Check([](ServoBusModel &bus) {
                   // E8 03 read low byte first is 1000, which is 100 degrees in tenths.
                   return bus.Int16At(1, ServoBusModel::kGoalPosition) == 1000;
               });
        QTest::newRow("new ID 5") << Action([](ServoWin *w) {
            // ToIdPM index 4 puts ID 5 into the packet, and the model must then find the servo
            // under that new ID.
            w->ToIdPM()->setCurrentIndex(4);
            w->ShortPB03()->click();
        }) << Hex("FA AF 01 00 04 01 01 05 00")
                                  << Check(
                                         [](ServoBusModel &bus) { return bus.Find(5) != nullptr; });
        QTest::newRow("direction reverse")
            << click("ShortPB04") << Hex("FA AF 01 00 05 01 01 01 05")
            << Check([](ServoBusModel &bus) { return bus.Find(1)->memory[5] == 1; });
        QTest::newRow("baud 19200 is code 2")
            << Action([](ServoWin *w) {
                   // Baud2PM index 2 goes out as the byte 02 at address 06, which the model stores
                   // in memory[6].
                   w->Baud2PM()->setCurrentIndex(2);
                   w->ShortPB05()->click();
               })
            << Hex("FA AF 01 00 06 01 01 02 05")
            << Check([](ServoBusModel &bus) { return bus.Find(1)->memory[6] == 2; });
        QTest::newRow("write to ROM")
            << Action([](ServoWin *w) {
                   // Direction index 0 is chosen before the ROM write, and the check then reads 0
                   // at ROM byte 5. Byte 5 is the same byte the direction row writes in memory.
                   w->DirPM()->setCurrentIndex(0);
                   w->ShortPB06()->click();
               })
            << Hex("FA AF 01 40 FF 00 00 BE")
            << Check([](ServoBusModel &bus) { return bus.Find(1)->rom[5] == 0; });
        // Worked checksum: 01^20^FF^00^00 gives 0xDE.
        QTest::newRow("restart") << click("ShortPB01") << Hex("FA AF 01 20 FF 00 00 DE")
                                 << Check([](ServoBusModel &bus) {
                                        return bus.Find(1)->restarts == 1;
                                    });
        QTest::newRow("initialise")
            << click("ShortPB02") << Hex("FA AF 01 10 FF FF 00 11")
            << Check([](ServoBusModel &bus) { return bus.Find(1)->initialisations == 1; });
        QTest::newRow("free packet")
            << click("ShortPB08") << Hex("FA AF 01 00 1E 02 01 C2 01 DF")
            << Check([](ServoBusModel &bus) {
                   // C2 01 read low byte first is 450, the goal position checked here.
                   return bus.Int16At(1, ServoBusModel::kGoalPosition) == 450;
               });
        QTest::newRow("torque on for the list 1 2")
            << Action([](ServoWin *w) {
                   // A list goes out as one packet to ID 00 that carries an ID and a value for
                   // each servo: 01 01 and 02 01 here. Both are written at address 0x24, which is
                   // 36, the byte checked in each servo.
                   w->ServoIdCB()->setEditText(QStringLiteral("1 2"));
                   w->PushButton1()->click();
               })
            << Hex("FA AF 00 00 24 02 02 01 01 02 01 27") << Check([](ServoBusModel &bus) {
                   return bus.Find(1)->memory[36] == 1 && bus.Find(2)->memory[36] == 1;
               });
    }

    void settingCommandsReachTheServo()
    {
        QFETCH(Action, action);
        QFETCH(QByteArray, wire);
        QFETCH(Check, check);
        h.bus->AddServo(1);
        h.bus->AddServo(2);
        action(h.win);
        const QList<QByteArray> packets = h.WaitForPackets(1);
        // The first packet after the action is compared byte for byte. checksumOk is the model's
        // own verdict on that packet.
        QCOMPARE(packets.front().toHex(' '), wire.toHex(' '));
        QVERIFY(h.bus->Packets().front().checksumOk);
        QVERIFY(check(*h.bus));
        // A command that reaches the servo must raise no message.
        QVERIFY(h.Messages().isEmpty());
    }

    void anIdOutsideTheServosReachesNoWire_data()
    {
        QTest::addColumn<QString>("idText");
        QTest::addColumn<Action>("action");
        auto torque = Action([](ServoWin *w) { w->PushButton1()->click(); });
        // The trailing space leaves an empty field, and the whole list is refused for it.
        QTest::newRow("list with an empty field") << QStringLiteral("1 2 ") << torque;
        QTest::newRow("list with 300") << QStringLiteral("300 2") << torque;
        QTest::newRow("300 to ROM")
            << QStringLiteral("300") << Action([](ServoWin *w) { w->ShortPB06()->click(); });
        QTest::newRow("slider to 300")
            << QStringLiteral("300") << Action([](ServoWin *w) { w->Slider1()->setValue(150); });
    }

    void anIdOutsideTheServosReachesNoWire()
    {
        QFETCH(QString, idText);
        QFETCH(Action, action);
        h.win->ServoIdCB()->setEditText(idText);
        action(h.win);
        // Each refused action raises exactly one message.
        QCOMPARE(h.Messages().size(), 1);
        // A probe behind it proves the line was read up to here.
        h.win->ServoIdCB()->setEditText(QStringLiteral("1"));
        h.win->ShortPB01()->click();
        const QList<QByteArray> packets = h.WaitForPackets(1);
        // The restart to servo 1 must be the only packet. Anything the refused action had sent
        // would come first and fail this comparison.
        QCOMPARE(packets, QList<QByteArray>({Hex("FA AF 01 20 FF 00 00 DE")}));
    }

    void repliesAreHandedOnOnceWhateverTheLine_data()
    {
        QTest::addColumn<Line>("line");
        QTest::newRow("clean") << Line([](ServoBusModel &) {});
        QTest::newRow("echoed request") << Line([](ServoBusModel &bus) { bus.SetEcho(true); });
        QTest::newRow("two chunks") << Line([](ServoBusModel &bus) { bus.SetSplitGapMs(60); });
        QTest::newRow("late") << Line([](ServoBusModel &bus) { bus.SetReplyDelayMs(400); });
        QTest::newRow("garbage first") << Line([](ServoBusModel &bus) {
            bus.SetGarbageBeforeReply(QByteArray::fromHex("00FDDF13FD"));
        });
    }

    void repliesAreHandedOnOnceWhateverTheLine()
    {
        QFETCH(Line, line);
        h.bus->AddServo(3);
        h.win->ServoIdCB()->setEditText(QStringLiteral("3"));
        // Moving servo 3 and waiting for present position 300 puts a known angle in its RAM. The
        // line conditions are applied only afterwards, so they affect the requests alone.
        h.win->Slider1()->setValue(170);
        QTRY_COMPARE_WITH_TIMEOUT(
            h.bus->Int16At(3, ServoBusModel::kPresentPosition), qint16(300), 3000);
        line(*h.bus);
        QSignalSpy replies(h.win.data(), &ServoWin::ReplyReceived);
        // Request index 3 asks for flag 0x09, the 26-byte reply checked below.
        h.win->RequestPM()->setCurrentIndex(3);
        QVERIFY(h.win->DoReturnRequest());
        QVERIFY(replies.wait(3000));
        QCOMPARE(replies.front().at(0).toInt(), 0x09);
        const QByteArray reply = replies.front().at(1).toByteArray();
        QCOMPARE(reply.size(), 26);
        QCOMPARE(reply.left(9).toHex(' '), Hex("FD DF 03 09 2A 12 01 2C 01").toHex(' '));
        // A stale copy behind it is no second reply: the next request's own
        // reply is the next one handed on.
        h.bus->Inject(Hex("00") + reply);
        // The 50 ms delay keeps the injected stale copy ahead of the real reply on the line.
        h.bus->SetReplyDelayMs(50);
        h.win->RequestPM()->setCurrentIndex(1);
        QVERIFY(h.win->DoReturnRequest());
        // Exactly two replies, the second with flag 0x05, show that the stale copy was never
        // handed on.
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 2, 3000);
        QCOMPARE(replies.at(1).at(0).toInt(), 0x05);
        QCOMPARE(ServoReturnWin::Get()->RAM42Lv(0)->text(), QStringLiteral("30deg"));
    }

    void pickingARowSelectsItAgainLater()
    {
        QSignalSpy picked(h.win->IDChangeTimer(), &QTimer::timeout);
        h.win->ServoIdCB()->setCurrentIndex(6);
        // Setting the index does not emit activated, so the signal is raised by hand. Row 6 is ID
        // 7.
        emit h.win->ServoIdCB()->activated(6);
        QCOMPARE(h.win->Sid(), 7);
        // Something else selects servo 2 meanwhile; the row picked wins in the end.
        emit h.win->ServoIdPMx()->activated(1);
        QCOMPARE(h.win->Sid(), 2);
        // IDChangeTimer fires later and puts the picked row's ID back.
        QVERIFY(picked.wait(2000));
        QCOMPARE(h.win->Sid(), 7);
    }

    void aListDisablesTheSingleServoButtons()
    {
        h.win->ServoIdCB()->setEditText(QStringLiteral("3  5"));
        // Two spaces leave an empty field. Sid becomes 0 and IDs holds 0, 3, 0, 5. That disables
        // ShortPB06 but leaves PushButton1 enabled, which sends to a list.
        QCOMPARE(h.win->Sid(), 0);
        QCOMPARE(h.win->IDs(), QList<int>({0, 3, 0, 5}));
        QVERIFY(!h.win->ShortPB06()->isEnabled());
        QVERIFY(h.win->PushButton1()->isEnabled());
        h.win->ServoIdCB()->setEditText(QStringLiteral("4"));
        QCOMPARE(h.win->Sid(), 4);
        // A single ID sets Sid but leaves IDs holding the last list.
        QCOMPARE(h.win->IDs(), QList<int>({0, 3, 0, 5}));
        QVERIFY(h.win->ShortPB06()->isEnabled());
    }

    void requestShowsTheReadOutWindow()
    {
        h.bus->AddServo(1);
        // Hiding a read-out left open by an earlier case makes the visibility check below depend
        // on this request alone.
        if (ServoReturnWin *readOut = ServoReturnWin::IfOpen())
            readOut->hide();
        QSignalSpy replies(h.win.data(), &ServoWin::ReplyReceived);
        h.win->RequestPM()->setCurrentIndex(0);
        h.win->ShortPB07()->click();
        QVERIFY(replies.wait(3000));
        QVERIFY(ServoReturnWin::IfOpen() && ServoReturnWin::IfOpen()->isVisible());
        QCOMPARE(ServoReturnWin::IfOpen()->ROMLv(2)->text(), QStringLiteral("1"));
        // Request index 0 sends flag 03; its checksum is 01^03^00^00^01, which gives 03.
        QCOMPARE(h.WaitForPackets(1).front().toHex(' '), Hex("FA AF 01 03 00 00 01 03").toHex(' '));
    }
};

QTEST_MAIN(tst_ServoCommands)
#include "tst_ServoCommands.moc"
