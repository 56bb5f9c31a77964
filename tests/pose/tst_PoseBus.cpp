/*
 * Drives the pose window against a servo-bus model on a pseudo-terminal and checks the packets the
 * servos receive and the angles they answer with. initTestCase builds the model with servos 1 to
 * 24 and connects the servo window to it once. init restores the home pose, the reply timing and
 * answering servos, then opens the pose window; cleanup closes notes and the window. SentUntilNow
 * is the sync point: it sends a marker packet and returns what the model read before it, clearing
 * the model's record, so each test sees only its own packets. The last test makes the device
 * vanish, so the declaration order matters.
 */
#include "pose/PoseTestKit.h"

#include "common/Common.h"
#include "link/LineArbiter.h"
#include "link/PictureButton.h"
#include "link/ServoPacket.h"
#include "link/ServoWin.h"
#include "pose/PoseUpDown.h"
#include "readout/ServoReturnWin.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/Pictures.h"
#include "support/PtyPair.h"
#include "support/ServoBusModel.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using namespace PoseTestKit;

// The pose window against the servo-bus model on a pseudo-terminal: what the
// servos are told, and what they answer.
class tst_PoseBus : public QObject
{
    Q_OBJECT

private:
    // Temporary folder handed to Common as its documents folder.
    QTemporaryDir mDocuments;
    std::unique_ptr<PtyPair> mPty;
    // Built on *mPty, and reset before it in cleanupTestCase.
    std::unique_ptr<ServoBusModel> mModel;
    PoseWin *mWin = nullptr;

    // A return request to ID 100, which no modelled servo has, so it draws no reply onto the line.
    static QByteArray Marker()
    {
        return *ServoPacket::ReturnRequest(100, ServoPacket::kRequestRam42To59);
    }

    // Sends a packet no servo answers and waits until the model has read it:
    // then every packet sent before it has arrived too. Returns those packets.
    QList<QByteArray> SentUntilNow()
    {
        // Stops the window's Timer1 so that a pending timed send cannot reach the line after the
        // marker and leak into the next call.
        mWin->Timer1()->stop();
        // The model's record holds packets in their Sealed form, so the marker is matched in that
        // form.
        const QByteArray marker = ServoPacket::Sealed(Marker());
        ServoWin::Get()->DoSend(Marker());
        QList<QByteArray> sent;
        // Rebuilds the list from the start of the model's record on every poll and stops at the
        // marker; anything after it is dropped by ClearPackets below.
        const auto arrived = [&] {
            sent.clear();
            for (const ServoBusModel::Packet &p : mModel->Packets()) {
                if (p.bytes == marker)
                    return true;
                sent.append(p.bytes);
            }
            return false;
        };
        if (!QTest::qWaitFor(arrived, 3000))
            QTest::qFail("the model never read the marker packet", __FILE__, __LINE__);
        mModel->ClearPackets();
        return sent;
    }

    static bool IsMove(const QByteArray &p)
    {
        // Byte 2 is 0 in move and torque packets, while an angle request carries the servo's ID
        // there; byte 4 tells a move, 0x1E, from a torque packet, 0x24.
        return p.size() > 7 && quint8(p[2]) == 0 && quint8(p[4]) == 0x1E;
    }
    static bool IsTorque(const QByteArray &p)
    {
        return p.size() > 7 && quint8(p[2]) == 0 && quint8(p[4]) == 0x24;
    }
    static bool IsAngleRequest(const QByteArray &p)
    {
        // Angle requests are exactly 8 bytes long with 0x09 in byte 3, as readBackRequestBytes
        // shows.
        return p.size() == 8 && quint8(p[3]) == 0x09;
    }

    int Goal(int id) { return mModel->Int16At(id, ServoBusModel::kGoalPosition); }
    int GoalTime(int id) { return mModel->Int16At(id, ServoBusModel::kGoalTime); }
    int Torque(int id) { return mModel->Find(id)->memory[ServoBusModel::kTorque]; }

    void SetPresent(int id, int angle)
    {
        ServoBusModel::Servo *servo = mModel->Find(id);
        // Present position is stored low byte first: -350 is written as 0xA2, then 0xFE.
        servo->memory[ServoBusModel::kPresentPosition] = quint8(angle & 0xFF);
        servo->memory[ServoBusModel::kPresentPosition + 1] = quint8((angle >> 8) & 0xFF);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDocuments.isValid());
        // Globals are reset before the documents folder is overridden and only then initialised,
        // so Common starts from the temporary folder.
        Common::ResetGlobals();
        Common::OverrideDocumentsFolder(mDocuments.path());
        Common::InitGlobals();
        mPty = std::make_unique<PtyPair>();
        QVERIFY2(mPty->ok(), qPrintable(mPty->error()));
        mModel = std::make_unique<ServoBusModel>(*mPty);
        // Servos 1 to 24, each one answering unless it is marked silent.
        for (int id = 1; id <= 24; ++id)
            mModel->AddServo(id);
        // The servo window picks a port of its own list when it opens; ours comes after.
        ServoWin *link = ServoWin::Get();
        Common::G().SelectedPort = mPty->slavePath();
        link->DoConnect();
        // Connecting does not finish at once; this waits up to 5 s for it.
        QTRY_VERIFY_WITH_TIMEOUT(link->IsConnected(), 5000);
    }

    void init()
    {
        // Each test starts from kHome, instant replies, unsplit answers and every servo answering,
        // because the read-back tests change all of these.
        Common::G().HomePosition = kHome;
        mModel->SetReplyDelayMs(0);
        mModel->SetSplitGapMs(0);
        for (int id = 1; id <= 24; ++id)
            mModel->Find(id)->silent = false;
        mWin = PoseWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(mWin));
        // Drains what the window sent on opening, so the test's first SentUntilNow holds only the
        // test's own packets.
        SentUntilNow();
    }

    void cleanup()
    {
        CloseNotes();
        if (PoseWin *w = PoseWin::IfOpen())
            w->close();
        // Runs pending deleteLater calls now, so objects closed here are gone before the next
        // init.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        if (ServoWin *s = ServoWin::IfOpen())
            s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The model is reset before the pty, the reverse of their creation.
        mModel.reset();
        mPty.reset();
        MenuBar1::Release();
        Pictures::Release();
    }

    void applySendsTorqueThenMove()
    {
        CheckOnly(mWin, {2});
        SetAngle(mWin, 2, -250);
        QTest::mouseClick(mWin->ApplyPB(), Qt::LeftButton);
        const QList<QByteArray> sent = SentUntilNow();
        QCOMPARE(sent.size(), 2);
        // The torque packet comes first, then the move; the move carries -250 for ID 2 with time
        // 40, as the model's Goal and GoalTime confirm.
        QCOMPARE(sent[0].toHex(' '), QByteArray("fa af 00 00 24 02 01 02 01 24"));
        QCOMPARE(sent[1].toHex(' '), QByteArray("fa af 00 00 1e 05 01 02 06 ff 28 00 c9"));
        QCOMPARE(Goal(2), -250);
        QCOMPARE(GoalTime(2), 40);
        QCOMPARE(Torque(2), 1);
        QCOMPARE(mWin->TrqLv()->text(), QString("Torque: ON"));
        // Turning torque on makes the label green, 0, 187, 0; torqueOff shows it going black
        // again.
        QCOMPARE(mWin->TrqLv()->palette().color(QPalette::WindowText), QColor(0, 187, 0));
    }

    void twoServosAndAnotherTime()
    {
        CheckOnly(mWin, {2, 3});
        SetAngle(mWin, 2, 20);
        SetAngle(mWin, 3, 100);
        mWin->mvtEF()->setEditText("800");
        // MoveServo sends a single move packet for both checked servos, without the torque packet
        // that the Apply click sent before its move.
        mWin->MoveServo();
        const QList<QByteArray> sent = SentUntilNow();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].toHex(' '),
            QByteArray("fa af 00 00 1e 05 02 02 14 00 50 00 03 64 00 50 00 68"));
    }

    void torqueOff()
    {
        CheckOnly(mWin, {2});
        QTest::mouseClick(mWin->TorquePB(1), Qt::LeftButton);
        // Torque goes on, then off: the second packet is the off one, and the model's torque byte
        // ends at 0.
        QTest::mouseClick(mWin->TorquePB(0), Qt::LeftButton);
        const QList<QByteArray> sent = SentUntilNow();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].toHex(' '), QByteArray("fa af 00 00 24 02 01 02 00 25"));
        QCOMPARE(Torque(2), 0);
        QCOMPARE(mWin->TrqLv()->text(), QString("Torque: OFF"));
        QCOMPARE(mWin->TrqLv()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    }

    void nothingCheckedSendsNothing()
    {
        CheckOnly(mWin, {});
        // With no servo checked, Auto, Apply, torque on and Home all send nothing, and the label
        // stays OFF.
        QTest::mouseClick(mWin->AutoApply(), Qt::LeftButton);
        QTest::mouseClick(mWin->ApplyPB(), Qt::LeftButton);
        QTest::mouseClick(mWin->TorquePB(1), Qt::LeftButton);
        QTest::mouseClick(mWin->HomePB(0), Qt::LeftButton);
        QVERIFY(SentUntilNow().isEmpty());
        QCOMPARE(mWin->TrqLv()->text(), QString("Torque: OFF"));
    }

    // Keys on a slider are the user's own changes; a burst of them with Auto
    // on reaches the servos as one packet carrying the last values.
    void sliderBurstWithAutoIsOnePacket()
    {
        QTest::mouseClick(mWin->AutoApply(), Qt::LeftButton);
        // Turning Auto on sends a torque packet first, which is drained here.
        QVERIFY(IsTorque(SentUntilNow().value(0)));
        QSlider *slider = mWin->ServoSL(4); // ID 5, direction +1, home 150
        slider->setFocus();
        // Five PageUps take ID 5 from its home 150 to 200, 10 per step.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(LabelAngle(mWin, 5), 200);
        // Waits for Timer1, which holds the send, to fire before draining the line.
        QTRY_VERIFY(!mWin->Timer1()->isActive());
        const QList<QByteArray> sent = SentUntilNow();
        QCOMPARE(sent.size(), 1);
        QVERIFY(IsMove(sent[0]));
        QCOMPARE(quint8(sent[0][6]), quint8(20)); // the 20 servos in use
        QCOMPARE(Goal(5), 200);
        QCOMPARE(GoalTime(5), 40);
        // ID 4, untouched, goes out in the same packet at its home angle of -250.
        QCOMPARE(Goal(4), -250);
    }

    void uncheckedSliderSendsNothingWithAuto()
    {
        QTest::mouseClick(mWin->AutoApply(), Qt::LeftButton);
        SentUntilNow();
        mWin->ServoSL(0)->setFocus();
        // ID 1 is unchecked, so PageUp moves only its label, from 0 to 10, and Timer1 never
        // starts.
        QTest::keyClick(mWin->ServoSL(0), Qt::Key_PageUp);
        QCOMPARE(LabelAngle(mWin, 1), 10);
        QVERIFY(!mWin->Timer1()->isActive());
        QVERIFY(SentUntilNow().isEmpty());
    }

    void arrowsWithAutoMoveTheServo()
    {
        QTest::mouseClick(mWin->AutoApply(), Qt::LeftButton);
        SentUntilNow();
        // A Shift-click at (6, 4) on ID 4's arrows moves it from its home -250 to -150, a step of
        // 100, and Auto sends the change.
        QTest::mouseClick(mWin->ServoUD(3), Qt::LeftButton, Qt::ShiftModifier, QPoint(6, 4));
        QTRY_COMPARE(Goal(4), -150);
    }

    void homeAndSitDown_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("record4");
        QTest::addColumn<QList<int>>("goals"); // ID, angle pairs
        QTest::newRow("home") << "HomePB(0)" << QByteArray("04 06 ff 50 00")
                              << QList<int> {2, 20, 17, 600, 21, -400};
        QTest::newRow("sit down") << "SitdownPB" << QByteArray("04 73 00 50 00")
                                  << QList<int> {3, -55, 17, 60, 20, -60};
    }
    void homeAndSitDown()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, record4);
        QFETCH(QList<int>, goals);
        mWin->AutoApply()->setChecked(true); // no torque packet of its own
        // These angles are off both poses, so each button has to move these IDs.
        for (int id : {3, 4, 17, 20})
            SetAngle(mWin, id, 5);
        SentUntilNow();
        QTest::mouseClick(mWin->findChild<QPushButton *>(button), Qt::LeftButton);
        const QList<QByteArray> sent = SentUntilNow();
        QCOMPARE(sent.size(), 2);
        QVERIFY(IsTorque(sent[0]));
        QCOMPARE(quint8(sent[0][6]), quint8(20));
        QVERIFY(IsMove(sent[1]));
        QCOMPARE(quint8(sent[1][6]), quint8(20));
        // Records start at byte 7 and take 5 bytes each, so the third record begins at 7 + 2 * 5 =
        // 17.
        QCOMPARE(sent[1].mid(7 + 2 * 5, 5).toHex(' '), record4); // third record: ID 4
        for (qsizetype k = 0; k + 1 < goals.size(); k += 2) {
            QCOMPARE(Goal(goals[k]), goals[k + 1]);
            // Home and sit-down move with goal time 80, twice the 40 of a plain Apply.
            QCOMPARE(GoalTime(goals[k]), 80);
        }
        QCOMPARE(mWin->TrqLv()->text(), QString("Torque: ON"));
    }

    void mirrorSendsOnce()
    {
        SetAngle(mWin, 3, 100);
        SetAngle(mWin, 8, -300);
        // With ID 8 unchecked, the swap changes its slider but leaves it out of the packet, so the
        // packet counts 19 servos.
        mWin->ServoCB(7)->setChecked(false); // ID 8 moves on screen only
        mWin->AutoApply()->setChecked(true);
        SentUntilNow();
        // Tag 903 swaps the clicked pair; index 2 is ID 3, paired with ID 8, so 100 and -300
        // become 300 and -100.
        mWin->ApplyMirrorChoice(903, 2);
        const QList<QByteArray> sent = SentUntilNow();
        QCOMPARE(sent.size(), 1);
        QVERIFY(IsMove(sent[0]));
        QCOMPARE(quint8(sent[0][6]), quint8(19));
        QCOMPARE(Goal(3), 300);
        QCOMPARE(SliderAngle(mWin, 8), -100);
        QVERIFY(Goal(8) != -100);
    }

    void neckSliderMovesBothServos()
    {
        mWin->AutoApply()->setChecked(true);
        mWin->NeckUDSL()->setValue(150);
        // The neck slider drives two servos with opposite signs: 150 for ID 14 and -150 for ID 15.
        QTRY_COMPARE(Goal(14), 150);
        QCOMPARE(Goal(15), -150);
    }

    // Every servo answers its own way: one stays silent, one answers late,
    // one in two chunks further apart than the reply timer.
    void readBackOf24Servos()
    {
        for (int i = 0; i < 24; ++i)
            mWin->ServoCB(i)->setChecked(true);
        std::array<int, 24> present {};
        for (int id = 1; id <= 24; ++id)
            present[size_t(id - 1)] = 3 * id - 30;
        present[13] = -350; // ID 14: allowed only with ID 15 at its highest
        present[14] = 80;
        for (int id = 1; id <= 24; ++id)
            SetPresent(id, present[size_t(id - 1)]);
        // ID 5 never answers, so its slider must keep its home angle of 150 and the note must name
        // it.
        mModel->Find(5)->silent = true;
        // The model reads its delays when it answers, so set them one request ahead.
        auto conn = connect(
            mModel.get(), &ServoBusModel::PacketReceived, this, [this](const QByteArray &p) {
                if (!IsAngleRequest(p))
                    return;
                // Byte 2 holds the asked ID, so the request for ID 8 sets the 60 ms delay for ID
                // 9, and the request for ID 11 sets the 30 ms gap for ID 12.
                const int next = quint8(p[2]) + 1;
                mModel->SetReplyDelayMs(next == 9 ? 60 : 0);
                mModel->SetSplitGapMs(next == 12 ? 30 : 0);
            });
        // Auto is on so that the final check proves read-back values are not sent back out as
        // moves.
        mWin->AutoApply()->setChecked(true);
        SentUntilNow();

        QTest::mouseClick(mWin->ReadAnglePB(), Qt::LeftButton);
        QVERIFY(mWin->ReadBackActive());
        // Apply stays disabled while the read-back holds the line.
        QVERIFY(!mWin->ApplyPB()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->ReadBackActive(), 10000);
        disconnect(conn);

        for (int id = 1; id <= 24; ++id) {
            if (id == 5)
                QCOMPARE(SliderAngle(mWin, id), kHome[4]);
            else
                QCOMPARE(SliderAngle(mWin, id), present[size_t(id - 1)]);
        }
        QVERIFY(Note("ReadBackNote"));
        QVERIFY(MessageText::Whole(Note("ReadBackNote")).contains("ID 5"));
        QVERIFY(mWin->ApplyPB()->isEnabled());
        // The read-back leaves the servo return window hidden and its angle request empty.
        QVERIFY(!ServoReturnWin::Get()->isVisible());
        QVERIFY(ServoReturnWin::Get()->RequestAngle().isEmpty());

        // One request per servo, in rising order, and not one move on the line.
        QList<int> asked;
        for (const QByteArray &p : SentUntilNow()) {
            QVERIFY2(!IsMove(p) && !IsTorque(p), p.toHex(' ').constData());
            if (IsAngleRequest(p))
                asked.append(quint8(p[2]));
        }
        QList<int> all;
        for (int id = 1; id <= 24; ++id)
            all.append(id);
        QCOMPARE(asked, all);
    }

    // The tester pressed while the read-back holds the line: refused with a
    // message naming the read-back, no packet of its own between the read-back's
    // requests, and no ID taken from a reply meant for the read-back.
    void theTesterCannotSlipIntoAReadBack()
    {
        for (int i = 0; i < 24; ++i)
            mWin->ServoCB(i)->setChecked(true);
        // Each reply waits 3 ms, which keeps the read-back running across the tester clicks below.
        mModel->SetReplyDelayMs(3);
        ServoWin *tester = ServoWin::Get();
        // Servo 9 stored and selected, as Up from 8 leaves it.
        tester->ServoIdCB()->setEditText(QStringLiteral("8"));
        // Pressing and releasing Up from 8 makes the tester store and select 9.
        QTest::mousePress(tester->UpDwBtn(0), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(tester->UpDwBtn(0), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(tester->StockID(), 9);
        QTest::mouseClick(mWin->ReadAnglePB(), Qt::LeftButton);
        QVERIFY(mWin->ReadBackActive());

        // PushButton12 and the test button are both refused during the read-back, with one busy
        // message each.
        QTest::mouseClick(tester->PushButton12(), Qt::LeftButton);
        QTest::mousePress(tester->testBtn(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(tester->testBtn(), Qt::LeftButton, {}, QPoint(10, 10));
        const QString busy
            = QStringLiteral("The servo line is busy: the pose read-back is using it.");
        QList<QMessageBox *> messages
            = tester->findChildren<QMessageBox *>(QStringLiteral("ServoWinMessage"));
        QCOMPARE(messages.size(), 2);
        for (QMessageBox *box : messages) {
            QCOMPARE(MessageText::Whole(box), busy);
            delete box;
        }
        // The refused requests leave the tester's sequencer idle.
        QVERIFY(tester->Sequencer().IsIdle());

        QTRY_VERIFY_WITH_TIMEOUT(!mWin->ReadBackActive(), 10000);
        QVERIFY(!Note("ReadBackNote"));
        const QList<QByteArray> sent = SentUntilNow();
        // Only the read-back's 24 angle requests reached the line.
        QCOMPARE(sent.size(), 24);
        for (const QByteArray &p : sent)
            QVERIFY2(IsAngleRequest(p), p.toHex(' ').constData());
        // Once the line is free the tester works again, and finds no stray ID.
        QTest::mouseClick(tester->PushButton12(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(tester->Sequencer().IsIdle(), 5000);
        QCOMPARE(tester->StockID(), 9);
        // The stored and selected IDs are both still 9, so no read-back reply was taken as the
        // tester's answer.
        QCOMPARE(tester->Sid(), 9);
        for (QMessageBox *box : tester->findChildren<QMessageBox *>("ServoWinMessage"))
            delete box;
    }

    // A stray byte every 5 ms and an echoing adapter: every angle still arrives.
    void readBackOnANoisyEchoingLine()
    {
        for (int i = 0; i < 24; ++i)
            mWin->ServoCB(i)->setChecked(true);
        for (int id = 1; id <= 24; ++id)
            SetPresent(id, 5 * id - 60);
        SetPresent(14, -100);
        // A stray byte every 5 ms plus echoed requests; both are switched off again once the
        // read-back ends.
        mModel->SetNoise(5);
        mModel->SetEcho(true);
        QTest::mouseClick(mWin->ReadAnglePB(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->ReadBackActive(), 10000);
        mModel->SetNoise(0);
        mModel->SetEcho(false);
        // On failure, the note's whole text becomes the failure message.
        QVERIFY2(!Note("ReadBackNote"),
            Note("ReadBackNote") ? qPrintable(MessageText::Whole(Note("ReadBackNote"))) : "");
        for (int id = 1; id <= 24; ++id)
            QCOMPARE(SliderAngle(mWin, id), id == 14 ? -100 : 5 * id - 60);
        // Empties the model's record of the read-back requests.
        SentUntilNow();
    }

    void readBackRequestBytes()
    {
        CheckOnly(mWin, {2, 3});
        QTest::mouseClick(mWin->ReadAnglePB(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->ReadBackActive(), 3000);
        const QList<QByteArray> sent = SentUntilNow();
        QCOMPARE(sent.size(), 2);
        // One request per checked ID, in order; byte 2 is the ID, 02 and then 03.
        QCOMPARE(sent[0].toHex(' '), QByteArray("fa af 02 09 00 00 01 0a"));
        QCOMPARE(sent[1].toHex(' '), QByteArray("fa af 03 09 00 00 01 0b"));
        QVERIFY(!Note("ReadBackNote"));
    }

    // A machine so busy that the bus answers after a servo's reply time: the
    // read-back still hears every servo out and takes its angle.
    void aBusHeldUpPastTheReplyTimeIsNoSilentServo()
    {
        CheckOnly(mWin, {2, 3, 4});
        for (int id = 2; id <= 4; ++id)
            SetPresent(id, 10 * id);
        // Replies arrive only after twice LineArbiter's default wait, yet none of them may count
        // as missing.
        mModel->SetReplyDelayMs(2 * LineArbiter::kDefaultWaitMs);
        QTest::mouseClick(mWin->ReadAnglePB(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->ReadBackActive(), 10000);
        QVERIFY2(!Note("ReadBackNote"),
            Note("ReadBackNote") ? qPrintable(MessageText::Whole(Note("ReadBackNote"))) : "");
        for (int id = 2; id <= 4; ++id)
            QCOMPARE(SliderAngle(mWin, id), 10 * id);
        SentUntilNow();
    }

    // Runs last: the device is gone afterwards. The note names the servos
    // that answered nothing and those never asked.
    void aLostDeviceNamesTheServosNeverAsked()
    {
        CheckOnly(mWin, {2, 3, 4, 5, 6});
        // ID 3 is silent, and so is ID 4, whose request makes the device vanish, so IDs 5 and 6
        // are never asked.
        mModel->Find(3)->silent = true;
        // Servo 4's request is read, and the device goes before any answer.
        mModel->Find(4)->silent = true;
        // This connection is never disconnected, as no test follows this one.
        connect(mModel.get(), &ServoBusModel::PacketReceived, this, [this](const QByteArray &p) {
            if (IsAngleRequest(p) && quint8(p[2]) == 4)
                mModel->Vanish();
        });
        QTest::mouseClick(mWin->ReadAnglePB(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->ReadBackActive(), 5000);
        QVERIFY(Note("ReadBackNote"));
        const QString text = MessageText::Whole(Note("ReadBackNote"));
        QVERIFY2(text.contains("No reply from servo ID 3, 4"), qPrintable(text));
        QVERIFY2(text.contains("Never asked: servo ID 5, 6."), qPrintable(text));
        // After the device is lost, the window re-enables Apply and the servo window's line is not
        // left held.
        QVERIFY(mWin->ApplyPB()->isEnabled());
        QVERIFY(!ServoWin::Get()->Line()->IsHeld());
    }
};

// QTEST_MAIN provides the full application that these windows need.
QTEST_MAIN(tst_PoseBus)
#include "tst_PoseBus.moc"
