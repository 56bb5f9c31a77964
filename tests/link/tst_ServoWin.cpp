#include "link/ServoWin.h"

#include "common/Common.h"
#include "link/PictureButton.h"
#include "link/ServoLink.h"
#include "link/ledcv.h"
#include "readout/ServoReturnWin.h"
#include "support/PtyPair.h"
#include "support/ServoBusModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

using Action = std::function<void(ServoWin *)>;
using Check = std::function<bool(ServoBusModel &)>;
using Line = std::function<void(ServoBusModel &)>;

QString LitLeds(ServoWin *w)
{
    QStringList lit;
    for (int i = 1; i <= 2; ++i) {
        if (w->ledb[i]->ShowsLight())
            lit.append(QString::number(i * 10));
    }
    for (int i = 1; i <= 9; ++i) {
        if (w->leda[i]->ShowsLight())
            lit.append(QString::number(i));
    }
    return lit.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Line)

class tst_ServoWin : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> mPty;
    std::unique_ptr<ServoBusModel> mBus;
    QPointer<ServoWin> mWin;

    void Connect()
    {
        mWin->PortPM->addItem(QStringLiteral("pty"), mPty->slavePath());
        mWin->PortPM->setCurrentIndex(mWin->PortPM->count() - 1);
        QCOMPARE(Common::G().SelectedPort, mPty->slavePath());
        QTest::mouseClick(mWin->ConnectBtn, Qt::LeftButton);
        QVERIFY(mWin->Link()->IsOpen());
        QTRY_VERIFY_WITH_TIMEOUT(mWin->IsConnected(), 5000);
    }

    // The packets the bus has read once it has read `count` of them.
    QList<QByteArray> WaitForPackets(int count)
    {
        if (!QTest::qWaitFor([&] { return mBus->Packets().size() >= count; }, 8000))
            qWarning("the bus read fewer packets than awaited");
        QList<QByteArray> packets;
        for (const ServoBusModel::Packet &packet : mBus->Packets())
            packets.append(packet.bytes);
        return packets;
    }

    QStringList Messages()
    {
        QStringList texts;
        for (QMessageBox *box : mWin->findChildren<QMessageBox *>("ServoWinMessage"))
            texts.append(box->text());
        return texts;
    }

    void Press(PictureButton *button)
    {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    }
    void Release(PictureButton *button)
    {
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    }

private slots:
    void init()
    {
        Common::ResetGlobals();
        mPty = std::make_unique<PtyPair>();
        QVERIFY2(mPty->ok(), qPrintable(mPty->error()));
        mBus = std::make_unique<ServoBusModel>(*mPty);
        mWin = ServoWin::Get();
        QVERIFY(mWin);
    }

    void cleanup()
    {
        if (mWin)
            mWin->close();
        if (ServoReturnWin *readOut = ServoReturnWin::IfOpen())
            readOut->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ServoWin::IfOpen());
        mBus.reset();
        mPty.reset();
    }

    void startsUnconnectedShowingOne()
    {
        QCOMPARE(mWin->mSid, 1);
        QCOMPARE(mWin->mStockID, 1);
        QCOMPARE(mWin->mIDs, QList<int>({0}));
        QVERIFY(!mWin->IsConnected());
        QCOMPARE(mWin->ConnectBtn->text(), QStringLiteral("Connect"));
        QVERIFY(!mWin->PagePanel1->isEnabled());
        QCOMPARE(LitLeds(mWin), QStringLiteral("1"));
        QCOMPARE(mWin->ToIdPM->count(), 127);
        QCOMPARE(mWin->ToIdPM->currentText(), QStringLiteral("2"));
        QCOMPARE(mWin->BaudPM->currentText(), QStringLiteral("115200 "));
        QCOMPARE(mWin->AngPM->count(), 32);
        QCOMPARE(mWin->AngPM->currentText(), QStringLiteral("\u00B130"));
        QCOMPARE(mWin->DirPM->currentText(), QStringLiteral("Reverse"));
        QCOMPARE(mWin->RequestPM->count(), 5);
        QCOMPARE(mWin->Slider1->value(), 140);
        QCOMPARE(mWin->SliderST->text(), QStringLiteral("0"));
        QCOMPARE(mWin->PacketEF->text(), QStringLiteral("FA AF 01 00 1E 02 01 C2 01 DF"));
        QVERIFY(Common::G().ServoWinOpen);
        QCOMPARE(mWin->Content()->size(), QSize(500, 500));
        // The command panel lies outside the board and no key can reach it.
        QVERIFY(mWin->PagePanel1->isHidden());
        for (QWidget *child : mWin->PagePanel1->findChildren<QWidget *>())
            QCOMPARE(child->focusPolicy(), Qt::NoFocus);
        QVERIFY(mWin->Content()->grab().save(
            qEnvironmentVariable("RORU_BUILD_DIR", ".") + "/ServoWin.png"));
    }

    void connectsAfterTheDelayAndIgnoresASecondPress()
    {
        mWin->PortPM->addItem(QStringLiteral("pty"), mPty->slavePath());
        mWin->PortPM->setCurrentIndex(mWin->PortPM->count() - 1);
        QTest::mouseClick(mWin->ConnectBtn, Qt::LeftButton);
        QTest::mouseClick(mWin->ConnectBtn, Qt::LeftButton);
        QVERIFY(mWin->Link()->IsOpen());
        QVERIFY(!mWin->IsConnected());
        QTRY_VERIFY_WITH_TIMEOUT(mWin->IsConnected(), 5000);
        QVERIFY(Messages().isEmpty());
        QCOMPARE(mWin->ConnectBtn->text(), QStringLiteral("Disconnect"));
        QVERIFY(mWin->PagePanel1->isEnabled());
        QCOMPARE(mWin->Link()->BaudRate(), 115200);

        QSignalSpy gone(mWin.data(), &ServoWin::Disconnected);
        QTest::mouseClick(mWin->ConnectBtn, Qt::LeftButton);
        QTest::mouseClick(mWin->ConnectBtn, Qt::LeftButton);
        QVERIFY(mWin->Link()->IsOpen());
        QVERIFY(gone.wait(5000));
        QVERIFY(!mWin->Link()->IsOpen());
        QCOMPARE(mWin->ConnectBtn->text(), QStringLiteral("Connect"));
        QVERIFY(!mWin->PagePanel1->isEnabled());
    }

    void aPortThatWillNotOpenSaysSo()
    {
        Common::G().SelectedPort = QStringLiteral("/dev/roru-no-such-device");
        QTest::mouseClick(mWin->ConnectBtn, Qt::LeftButton);
        QVERIFY(!mWin->IsConnected());
        QVERIFY(!mWin->ConnectedTimer->isActive());
        QCOMPARE(Messages().size(), 1);
        QVERIFY(Messages().front().startsWith(QStringLiteral("Open error...")));
    }

    void settingCommandsReachTheServo_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<Check>("check");
        auto click = [](QPushButton *ServoWin::*button) {
            return Action([button](ServoWin *w) { (w->*button)->click(); });
        };
        QTest::newRow("torque on")
            << click(&ServoWin::PushButton1) << Hex("FA AF 01 00 24 01 01 01 24")
            << Check([](ServoBusModel &bus) {
                   return bus.Find(1)->memory[ServoBusModel::kTorque] == 1;
               });
        QTest::newRow("goal 100 degrees")
            << click(&ServoWin::PushButton3) << Hex("FA AF 01 00 1E 02 01 E8 03 F7")
            << Check([](ServoBusModel &bus) {
                   return bus.Int16At(1, ServoBusModel::kGoalPosition) == 1000;
               });
        QTest::newRow("new ID 5") << Action([](ServoWin *w) {
            w->ToIdPM->setCurrentIndex(4);
            w->ShortPB03->click();
        }) << Hex("FA AF 01 00 04 01 01 05 00")
                                  << Check(
                                         [](ServoBusModel &bus) { return bus.Find(5) != nullptr; });
        QTest::newRow("direction reverse")
            << click(&ServoWin::ShortPB04) << Hex("FA AF 01 00 05 01 01 01 05")
            << Check([](ServoBusModel &bus) { return bus.Find(1)->memory[5] == 1; });
        QTest::newRow("baud 19200 is code 2")
            << Action([](ServoWin *w) {
                   w->Baud2PM->setCurrentIndex(2);
                   w->ShortPB05->click();
               })
            << Hex("FA AF 01 00 06 01 01 02 05")
            << Check([](ServoBusModel &bus) { return bus.Find(1)->memory[6] == 2; });
        QTest::newRow("write to ROM")
            << Action([](ServoWin *w) {
                   w->DirPM->setCurrentIndex(0);
                   w->ShortPB06->click();
               })
            << Hex("FA AF 01 40 FF 00 00 BE")
            << Check([](ServoBusModel &bus) { return bus.Find(1)->rom[5] == 0; });
        QTest::newRow("restart") << click(&ServoWin::ShortPB01) << Hex("FA AF 01 20 FF 00 00 DE")
                                 << Check([](ServoBusModel &bus) {
                                        return bus.Find(1)->restarts == 1;
                                    });
        QTest::newRow("initialise")
            << click(&ServoWin::ShortPB02) << Hex("FA AF 01 10 FF FF 00 11")
            << Check([](ServoBusModel &bus) { return bus.Find(1)->initialisations == 1; });
        QTest::newRow("free packet")
            << click(&ServoWin::ShortPB08) << Hex("FA AF 01 00 1E 02 01 C2 01 DF")
            << Check([](ServoBusModel &bus) {
                   return bus.Int16At(1, ServoBusModel::kGoalPosition) == 450;
               });
        QTest::newRow("torque on for the list 1 2")
            << Action([](ServoWin *w) {
                   w->ServoIdCB->setEditText(QStringLiteral("1 2"));
                   w->PushButton1->click();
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
        mBus->AddServo(1);
        mBus->AddServo(2);
        Connect();
        action(mWin);
        const QList<QByteArray> packets = WaitForPackets(1);
        QCOMPARE(packets.front().toHex(' '), wire.toHex(' '));
        QVERIFY(mBus->Packets().front().checksumOk);
        QVERIFY(check(*mBus));
        QVERIFY(Messages().isEmpty());
    }

    void anIdOutsideTheServosReachesNoWire_data()
    {
        QTest::addColumn<QString>("idText");
        QTest::addColumn<Action>("action");
        auto torque = Action([](ServoWin *w) { w->PushButton1->click(); });
        QTest::newRow("list with an empty field") << QStringLiteral("1 2 ") << torque;
        QTest::newRow("list with 300") << QStringLiteral("300 2") << torque;
        QTest::newRow("300 to ROM")
            << QStringLiteral("300") << Action([](ServoWin *w) { w->ShortPB06->click(); });
        QTest::newRow("slider to 300")
            << QStringLiteral("300") << Action([](ServoWin *w) { w->Slider1->setValue(150); });
    }

    void anIdOutsideTheServosReachesNoWire()
    {
        QFETCH(QString, idText);
        QFETCH(Action, action);
        Connect();
        mWin->ServoIdCB->setEditText(idText);
        action(mWin);
        QCOMPARE(Messages().size(), 1);
        // A probe behind it proves the line was read up to here.
        mWin->ServoIdCB->setEditText(QStringLiteral("1"));
        mWin->ShortPB01->click();
        const QList<QByteArray> packets = WaitForPackets(1);
        QCOMPARE(packets, QList<QByteArray>({Hex("FA AF 01 20 FF 00 00 DE")}));
    }

    void nothingIsSentWhileNotConnected()
    {
        QVERIFY(!mWin->DoSend(Hex("FA AF 01 00 24 01 01 01 00")));
        QVERIFY(!mWin->DoReturnRequest(3, 3));
        QCOMPARE(mWin->mRequest, 0x09);
        QVERIFY(mBus->Packets().isEmpty());
        // TEST/SET is refused while the link is down.
        Press(mWin->testBtn);
        Release(mWin->testBtn);
        QVERIFY(mWin->Sequencer().IsIdle());
        QVERIFY(!mWin->CheckServoTimer->isActive());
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
        mBus->AddServo(3);
        Connect();
        mWin->ServoIdCB->setEditText(QStringLiteral("3"));
        mWin->Slider1->setValue(170);
        QTRY_COMPARE_WITH_TIMEOUT(
            mBus->Int16At(3, ServoBusModel::kPresentPosition), qint16(300), 3000);
        line(*mBus);
        QSignalSpy replies(mWin.data(), &ServoWin::ReplyReceived);
        QVERIFY(mWin->DoReturnRequest(3, 3));
        QVERIFY(replies.wait(3000));
        QCOMPARE(replies.front().at(0).toInt(), 0x09);
        const QByteArray reply = replies.front().at(1).toByteArray();
        QCOMPARE(reply.size(), 26);
        QCOMPARE(reply.left(9).toHex(' '), Hex("FD DF 03 09 2A 12 01 2C 01").toHex(' '));
        mBus->Inject(Hex("00") + reply);
        QTest::qWait(100);
        QCOMPARE(replies.count(), 1);
        QCOMPARE(ServoReturnWin::Get()->RAM42Lv(0)->text(), QStringLiteral("30deg"));
    }

    void checkIdFindsTheOneServo_data()
    {
        QTest::addColumn<QList<int>>("servos");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("message");
        QTest::newRow("one servo, ID 7") << QList<int> {7} << 7 << false;
        QTest::newRow("no servo") << QList<int> {} << 1 << true;
        QTest::newRow("two servos") << QList<int> {3, 4} << 1 << true;
    }

    void checkIdFindsTheOneServo()
    {
        QFETCH(QList<int>, servos);
        QFETCH(int, selected);
        QFETCH(bool, message);
        for (int id : servos)
            mBus->AddServo(id);
        Connect();
        QTest::mouseClick(mWin->PushButton12, Qt::LeftButton);
        QCOMPARE(mWin->mSid, 255);
        const QList<QByteArray> packets = WaitForPackets(1);
        QCOMPARE(packets.front().toHex(' '), Hex("FA AF FF 03 00 00 01 FD").toHex(' '));
        QTRY_VERIFY_WITH_TIMEOUT(mWin->Sequencer().IsIdle(), 3000);
        QCOMPARE(mWin->mSid, selected);
        QCOMPARE(mWin->mStockID, selected);
        QCOMPARE(LitLeds(mWin), QString::number(selected));
        QCOMPARE(Messages().size(), message ? 1 : 0);
        if (message)
            QVERIFY(Messages().front().startsWith(QStringLiteral("Not get\u2026\n")));
        QCOMPARE(mBus->Packets().size(), 1);
    }

    void shortPressChecksThenTurnsTheServoFound()
    {
        mBus->AddServo(7);
        Connect();
        Press(mWin->testBtn);
        Release(mWin->testBtn);
        QVERIFY(!mWin->Sequencer().IsIdle());
        // Pressed again while it runs: refused, and Check ID too.
        QTest::mouseClick(mWin->PushButton12, Qt::LeftButton);
        const QList<QByteArray> packets = WaitForPackets(6);
        QTRY_VERIFY_WITH_TIMEOUT(mWin->Sequencer().IsIdle(), 5000);
        const QList<QByteArray> expected = {
            Hex("FA AF FF 03 00 00 01 FD"),
            Hex("FA AF 07 00 24 01 01 01 22"),
            Hex("FA AF 07 00 1E 02 01 2C 01 37"),
            Hex("FA AF 07 00 1E 02 01 D4 FE 30"),
            Hex("FA AF 07 00 1E 02 01 00 00 1A"),
            Hex("FA AF 07 00 24 01 01 00 23"),
        };
        QCOMPARE(packets.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(packets[i].toHex(' '), expected[i].toHex(' '));
        QCOMPARE(mWin->mSid, 7);
        QCOMPARE(mBus->Find(7)->memory[ServoBusModel::kTorque], quint8(0));
    }

    void aRotationTestKeepsItsServoWhenUpIsPressed()
    {
        mBus->AddServo(7);
        mBus->AddServo(1);
        mBus->Find(1)->silent = true;
        Connect();
        Press(mWin->testBtn);
        Release(mWin->testBtn);
        QTRY_VERIFY_WITH_TIMEOUT(mBus->Packets().size() >= 3, 5000);
        Press(mWin->UpDwBtn[0]);
        Release(mWin->UpDwBtn[0]);
        QTRY_VERIFY_WITH_TIMEOUT(mWin->Sequencer().IsIdle(), 5000);
        for (const ServoBusModel::Packet &packet : mBus->Packets().mid(1))
            QCOMPARE(quint8(packet.bytes.at(2)), quint8(7));
    }

    void longPressGivesTheShownIdToTheServo()
    {
        mBus->AddServo(1);
        Connect();
        for (int i = 0; i < 4; ++i) {
            Press(mWin->UpDwBtn[0]);
            Release(mWin->UpDwBtn[0]);
        }
        QCOMPARE(LitLeds(mWin), QStringLiteral("5"));
        Press(mWin->testBtn);
        QTRY_VERIFY_WITH_TIMEOUT(mWin->mSetID, 5000);
        Release(mWin->testBtn);
        QCOMPARE(LitLeds(mWin), QStringLiteral("10 20 1 2 3 4 5 6 7 8 9"));
        const QList<QByteArray> packets = WaitForPackets(3);
        QCOMPARE(packets,
            QList<QByteArray>({Hex("FA AF FF 00 04 01 01 05 FE"), Hex("FA AF FF 40 FF 00 00 40"),
                Hex("FA AF FF 20 FF 00 00 20")}));
        QTRY_VERIFY_WITH_TIMEOUT(mWin->Sequencer().IsIdle(), 5000);
        QCOMPARE(LitLeds(mWin), QStringLiteral("5"));
        ServoBusModel::Servo *servo = mBus->Find(5);
        QVERIFY(servo);
        QCOMPARE(servo->rom[ServoBusModel::kId], quint8(5));
        QCOMPARE(servo->restarts, 1);
    }

    void upAndDownStayOnTheBoard_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("lit");
        QTest::newRow("up from 29") << "29" << 0 << 1 << "1";
        QTest::newRow("down from 1") << "1" << 1 << 29 << "20 9";
        QTest::newRow("up from 9") << "9" << 0 << 10 << "10";
        QTest::newRow("down from 20") << "20" << 1 << 19 << "10 9";
        QTest::newRow("up from the broadcast ID") << "255" << 0 << 1 << "1";
        QTest::newRow("down from 0") << "0" << 1 << 29 << "20 9";
    }

    void upAndDownStayOnTheBoard()
    {
        QFETCH(QString, from);
        QFETCH(int, button);
        QFETCH(int, to);
        QFETCH(QString, lit);
        mWin->ServoIdCB->setEditText(from);
        Press(mWin->UpDwBtn[button]);
        QVERIFY(!mWin->UpDwBtn[button]->ShowsPicture());
        Release(mWin->UpDwBtn[button]);
        QVERIFY(mWin->UpDwBtn[button]->ShowsPicture());
        QCOMPARE(mWin->mStockID, to);
        QCOMPARE(mWin->mSid, to);
        QCOMPARE(mWin->ServoIdCB->currentText(), QString::number(to));
        QCOMPARE(LitLeds(mWin), lit);
    }

    void ledsShowNoNumberOutsideTheBoard()
    {
        mWin->LEDONOFF(15);
        QCOMPARE(LitLeds(mWin), QStringLiteral("10 5"));
        for (int n : {30, 127, -1, 256})
            mWin->LEDONOFF(n);
        QCOMPARE(LitLeds(mWin), QStringLiteral("10 5"));
        mWin->LEDONOFF(0);
        QCOMPARE(LitLeds(mWin), QString());
        QVERIFY(mWin->leda[0]->mON);
    }

    void aVanishingDeviceDisconnects()
    {
        mBus->AddServo(1);
        Connect();
        QSignalSpy gone(mWin.data(), &ServoWin::Disconnected);
        mBus->Vanish();
        QVERIFY(gone.wait(3000));
        QVERIFY(!mWin->IsConnected());
        QVERIFY(!mWin->Link()->IsOpen());
        QCOMPARE(mWin->ConnectBtn->text(), QStringLiteral("Connect"));
        QVERIFY(!mWin->PagePanel1->isEnabled());
        QCOMPARE(Messages().size(), 1);
        QVERIFY(!mWin->DoSend(Hex("FA AF 01 20 FF 00 00 00")));
    }

    void contextMenuPicksTheRateOrScans()
    {
        QMenu *menu = mWin->BuildContextMenu();
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 9);
        QVERIFY(actions.at(7)->isSeparator());
        QCOMPARE(actions.at(8)->text(), QStringLiteral("Scan"));
        mWin->ContextMenuChoice(menu, actions.at(5));
        QCOMPARE(mWin->BaudPM->currentText(), QStringLiteral("57600"));
        mWin->ContextMenuChoice(menu, nullptr);
        QCOMPARE(mWin->BaudPM->currentIndex(), 5);
        mWin->ContextMenuChoice(menu, actions.at(6));
        QCOMPARE(mWin->BaudPM->currentText(), QStringLiteral("115200 "));
        delete menu;
    }

    void closingReleasesThePort()
    {
        Connect();
        mWin->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ServoWin::IfOpen());
        QVERIFY(!Common::G().ServoWinOpen);
        ServoWin *fresh = ServoWin::Get();
        mWin = fresh;
        QVERIFY(!fresh->IsConnected());
        Connect();
    }
};

QTEST_MAIN(tst_ServoWin)
#include "tst_ServoWin.moc"
