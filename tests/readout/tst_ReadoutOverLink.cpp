/*
 * Runs the servo tester's main window against a modelled servo bus over a pseudo-terminal pair and
 * checks what the read-out window shows. One connection serves the whole suite. init waits for the
 * sequencer and the line to go quiet before resetting the bus model, and cleanup removes the
 * hand-off, message boxes and the read-out window. Cases press the tester's own controls, then
 * compare the 26 value labels with per-area expected texts, using question-mark placeholders for
 * areas not asked. Split and noisy replies, injected answers, ID checks and the angle read-back
 * chain all go through the same link.
 */
#include "readout/ServoReturnWin.h"

#include "common/Common.h"
#include "link/ServoLink.h"
#include "link/ServoWin.h"
#include "readout/WorkedReplies.h"
#include "shell/MenuBar1.h"
#include "support/PtyPair.h"
#include "support/ServoBusModel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using namespace WorkedReplies;

// Every value label of the read-out window, top of the left column first.
QStringList ValueTexts(ServoReturnWin *w)
{
    // Collects 16 ROM labels, then 4 RAM labels from 30 and 6 from 42, in the same order and
    // counts as the expected lists below.
    QStringList texts;
    for (int i = 0; i < 16; ++i)
        texts << w->ROMLv(i)->text();
    for (int i = 0; i < 4; ++i)
        texts << w->RAM30Lv(i)->text();
    for (int i = 0; i < 6; ++i)
        texts << w->RAM42Lv(i)->text();
    return texts;
}

const QStringList kRomPlaceholders {"model ?", "ver ?", "ID ?", "?", "? bps", "? ms", "?", "?",
    "? C", "?", "?ms", "?", "?", "?", "?", "?"};
const QStringList kRomTexts {"501", "18", "5", "Reverse", "115200bps", "200\u00B5s", "150", "-150",
    "75C", "1", "0.5sec", "0.2deg", "0.2deg", "8deg", "8deg", "12%"};
// Holds the last 7 ROM texts, so a ROM 20 to 29 request expects the first 9 placeholders followed
// by these, 16 in all.
const QStringList kRom20Texts {"1", "0.5sec", "0.2deg", "0.2deg", "8deg", "8deg", "12%"};
const QStringList kRam30Placeholders {"?", "? ms", "? %", "?"};
const QStringList kRam30Texts {"-45deg", "400ms", "100%", "ON"};
const QStringList kRam42Placeholders {"?", "? ms", "? deg/sec", "? mA", "? C", "? mV"};
const QStringList kRam42Texts {"30deg", "100ms", "-10deg/sec", "288mA", "30C", "7.4V"};

} // namespace

class tst_ReadoutOverLink : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> mPty;
    std::unique_ptr<ServoBusModel> mBus;
    QPointer<ServoWin> mWin;

    // A servo whose memory differs from the factory settings in a few places.
    void AddServo(int id)
    {
        ServoBusModel::Memory &m = mBus->AddServo(id).memory;
        m[5] = 1; // reverse
        m[7] = 2; // return delay 200 us
        m[22] = 1;
        m[23] = 50; // warm-up 0.5 s
        // Two-byte values go low byte first, in tenths: 0xFE3E is -450, shown as -45deg.
        m[30] = 0x3E; // goal -45.0 degrees
        m[31] = 0xFE;
        m[32] = 40; // goal time 400 ms
        m[36] = 1; // torque on
        // 0x012C is 300, handed off as 300 and shown as 30deg; likewise 0x0120 below is 288 mA.
        m[42] = 0x2C; // present 30.0 degrees
        m[43] = 0x01;
        m[44] = 10; // 100 ms
        m[46] = 0xF6; // -10 deg/sec
        m[47] = 0xFF;
        m[48] = 0x20; // 288 mA
        m[49] = 0x01;
    }

    void Connect()
    {
        // The pseudo-terminal's slave path becomes the last port entry and is selected before
        // Connect is clicked.
        mWin->PortPM()->addItem(QStringLiteral("pty"), mPty->slavePath());
        mWin->PortPM()->setCurrentIndex(mWin->PortPM()->count() - 1);
        QTest::mouseClick(mWin->ConnectBtn(), Qt::LeftButton);
        // The link opens at once, but the connected state comes later, so it is polled.
        QVERIFY(mWin->Link()->IsOpen());
        QTRY_VERIFY_WITH_TIMEOUT(mWin->IsConnected(), 5000);
    }

    // The tester's "Request" for servo `id` and the area in RequestPM row `row`.
    void Request(int id, int row)
    {
        mWin->ServoIdCB()->setEditText(QString::number(id));
        mWin->RequestPM()->setCurrentIndex(row);
        mWin->ShortPB07()->click();
    }

private slots:
    // One connection for the whole suite: connecting takes the tester's 1.5 s.
    void initTestCase()
    {
        Common::ResetGlobals();
        mPty = std::make_unique<PtyPair>();
        QVERIFY2(mPty->ok(), qPrintable(mPty->error()));
        mBus = std::make_unique<ServoBusModel>(*mPty);
        mWin = ServoWin::Get();
        QVERIFY(mWin);
        Connect();
    }

    // Each case starts with a quiet line, no servo, and no read-out window.
    void init()
    {
        // Waiting for both before resetting the bus keeps traffic from the previous case away from
        // the fresh model.
        QTRY_VERIFY_WITH_TIMEOUT(mWin->Sequencer().IsIdle(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->Line()->IsBusy(), 5000);
        mBus->Reset();
        QVERIFY(mWin->IsConnected());
    }

    void cleanup()
    {
        // Clearing the hand-off stops a lambda that captured a finished case's locals from being
        // called later.
        ServoReturnWin::SetAngleHandOff({});
        for (QWidget *box : mWin->findChildren<QWidget *>(QStringLiteral("ServoWinMessage")))
            delete box;
        if (ServoReturnWin *readOut = ServoReturnWin::IfOpen())
            readOut->close();
        // Deletions that were only scheduled happen now, before the next case looks for windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        if (mWin)
            mWin->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The bus model was built on *mPty, so it is released before the pair it uses.
        mBus.reset();
        mPty.reset();
        MenuBar1::Release();
    }

    void requestFillsTheAreaAsked_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("texts");

        // Row numbers are RequestPM indexes, and each row expects real texts only for the area
        // asked, with placeholders elsewhere.
        QTest::newRow("ROM 0 to 29") << 0 << kRomTexts + kRam30Placeholders + kRam42Placeholders;
        QTest::newRow("RAM 30 to 59") << 1 << kRomPlaceholders + kRam30Texts + kRam42Texts;
        QTest::newRow("ROM 20 to 29")
            << 2
            << kRomPlaceholders.mid(0, 9) + kRom20Texts + kRam30Placeholders + kRam42Placeholders;
        QTest::newRow("RAM 42 to 59") << 3 << kRomPlaceholders + kRam30Placeholders + kRam42Texts;
        QTest::newRow("RAM 30 to 41") << 4 << kRomPlaceholders + kRam30Texts + kRam42Placeholders;
    }

    void requestFillsTheAreaAsked()
    {
        QFETCH(int, row);
        QFETCH(QStringList, texts);

        AddServo(5);
        QSignalSpy replies(mWin.data(), &ServoWin::ReplyReceived);
        Request(5, row);
        QVERIFY(replies.wait(5000));
        ServoReturnWin *readOut = ServoReturnWin::IfOpen();
        QVERIFY(readOut);
        QVERIFY(readOut->isVisible());
        QCOMPARE(ValueTexts(readOut), texts);
    }

    // The bus acts up; the reply that finally counts is decoded whole, or nothing is.
    void troubledLine_data()
    {
        QTest::addColumn<int>("splitGapMs");
        QTest::addColumn<QByteArray>("garbage");

        // The gap splits the reply into two chunks that far apart, and the garbage bytes go out
        // ahead of the reply.
        QTest::newRow("reply in two chunks") << 60 << QByteArray();
        QTest::newRow("noise and a false header first") << 0 << Hex("00 FD DF 13 FF");
        QTest::newRow("both") << 40 << Hex("FD 55 FD");
    }

    void troubledLine()
    {
        QFETCH(int, splitGapMs);
        QFETCH(QByteArray, garbage);

        AddServo(5);
        mBus->SetSplitGapMs(splitGapMs);
        mBus->SetGarbageBeforeReply(garbage);
        QSignalSpy replies(mWin.data(), &ServoWin::ReplyReceived);
        Request(5, 0);
        QVERIFY(replies.wait(5000));
        // Only the 16 ROM labels are checked, since row 0 asks for nothing else.
        QCOMPARE(ValueTexts(ServoReturnWin::IfOpen()).mid(0, 16), kRomTexts);
    }

    // Answers to a ROM request injected on the line: only a sound answer from the servo
    // asked reaches the labels; the RAM request after them shows the window kept listening.
    void onlySoundAnswersChangeTheLabels_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("decoded");

        const char *rom = "FD DF 05 03 00 1E 01"
                          " 01 50 12 00 05 01 07 02 DC 05 24 FA 00 00 4B 00"
                          " 00 00 00 00 00 00 01 32 02 02 08 08 B0 04";
        // The sound row appends a final byte; the others cut the reply off at 30 bytes, change
        // that final byte, or alter the byte at index 2 and append a different final byte.
        QTest::newRow("sound") << Hex(rom) + Hex("90") << true;
        QTest::newRow("cut short") << Hex(rom).left(30) << false;
        QTest::newRow("checksum wrong") << Hex(rom) + Hex("00") << false;
        QTest::newRow("another servo's answer")
            << Hex(rom).replace(2, 1, Hex("06")) + Hex("93") << false;
    }

    void onlySoundAnswersChangeTheLabels()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, decoded);

        AddServo(5);
        ServoReturnWin *readOut = ServoReturnWin::Get();
        // The model stays quiet, so the only answer on the line is the injected one.
        mBus->SetSilent(true);
        // The answer comes while the request waits for it, as a servo's would.
        QMetaObject::Connection answering;
        answering = connect(mBus.get(), &ServoBusModel::PacketReceived, this, [&] {
            // Disconnecting first means only the first packet heard gets an answer; the later RAM
            // request is answered by the model itself.
            disconnect(answering);
            mBus->Inject(answer);
        });
        Request(5, 0);
        // The request holds the line until it is answered or its wait ends, so the check polls for
        // the line to free.
        QVERIFY(mWin->Line()->IsBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->Line()->IsBusy(), 5000);
        QCOMPARE(ValueTexts(readOut).mid(0, 16), decoded ? kRomTexts : kRomPlaceholders);
        // A rejected answer leaves LastID at 0.
        QCOMPARE(readOut->LastID(), decoded ? 5 : 0);

        mBus->SetSilent(false);
        QSignalSpy replies(mWin.data(), &ServoWin::ReplyReceived);
        // Row 3 asks for RAM 42 to 59, and the ROM labels must keep whatever the first answer
        // left.
        Request(5, 3);
        QVERIFY(replies.wait(5000));
        QCOMPARE(ValueTexts(readOut),
            (decoded ? kRomTexts : kRomPlaceholders) + kRam30Placeholders + kRam42Texts);
    }

    void idCheckFindsTheServo_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("servo 9") << 9;
        QTest::newRow("servo 23") << 23;
    }

    void idCheckFindsTheServo()
    {
        QFETCH(int, id);

        AddServo(id);
        // Starts the ID check, which creates the read-out window but keeps it hidden throughout.
        mWin->PushButton12()->click();
        ServoReturnWin *readOut = ServoReturnWin::IfOpen();
        QVERIFY(readOut);
        QVERIFY(readOut->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(readOut->LastID(), id, 5000);
        QCOMPARE(readOut->ROMLv(2)->text(), QString::number(id));
        // The found ID also lands in the servo ID box and in StockID.
        QTRY_COMPARE_WITH_TIMEOUT(mWin->ServoIdCB()->currentText(), QString::number(id), 5000);
        QCOMPARE(mWin->StockID(), id);
        QVERIFY(readOut->isHidden());
    }

    void idCheckWithNoAnswerFindsNothing()
    {
        ServoReturnWin *readOut = ServoReturnWin::Get();
        // Preloads the window as though servo 7 had answered, so the check has to clear it
        // visibly.
        readOut->DoSetData(3,
            Hex("FD DF 07 03 00 1E 01 01 50 12 00 07 00 07 00 DC 05 24 FA"
                " 00 00 4B 00 00 00 00 00 00 00 00 00 02 02 08 08 B0 04 00"));
        QCOMPARE(readOut->LastID(), 7);
        QSignalSpy heard(mBus.get(), &ServoBusModel::PacketReceived);
        mWin->PushButton12()->click();
        // init reset the bus model with no servo, so the check's packet is heard but never
        // answered.
        QVERIFY(heard.wait(5000));
        QCOMPARE(readOut->ROMLv(2)->text(), QString("ID ?"));
        QCOMPARE(readOut->LastID(), 0);
        // LastID is checked again once the sequencer is idle, so nothing later in the check
        // restores 7.
        QTRY_VERIFY_WITH_TIMEOUT(mWin->Sequencer().IsIdle(), 5000);
        QCOMPARE(readOut->LastID(), 0);
        QVERIFY(mWin->ServoIdCB()->currentText() != QString("7"));
    }

    // The read-back chain: each present position handed on asks the next servo.
    void readBackWalksTheQueue()
    {
        AddServo(3);
        AddServo(7);
        // 0xFF38 is -200, the angle handed off for servo 7 and shown as -20deg.
        mBus->Find(7)->memory[42] = 0x38; // -20.0 degrees
        mBus->Find(7)->memory[43] = 0xFF;
        QList<std::pair<int, int>> handedOff;
        ServoReturnWin::SetAngleHandOff([&](int id, int angle) {
            handedOff.append({id, angle});
            ServoReturnWin *readOut = ServoReturnWin::IfOpen();
            // By hand-off time the replying servo is already off RequestAngle, so its head is the
            // next servo to ask, and an empty list ends the chain.
            if (!readOut->RequestAngle().isEmpty())
                ServoWin::Get()->DoReturnRequest(readOut->RequestAngle().first(), 3, 0, {});
        });
        ServoReturnWin *readOut = ServoReturnWin::Get();
        readOut->hide();
        readOut->SetRequestAngle({3, 7});
        // Only the first request is made here; the hand-off asks each later servo.
        QVERIFY(mWin->DoReturnRequest(3, 3, 0, {}));

        QTRY_COMPARE_WITH_TIMEOUT(handedOff.size(), 2, 5000);
        QCOMPARE(handedOff, (QList<std::pair<int, int>> {{3, 300}, {7, -200}}));
        QVERIFY(readOut->RequestAngle().isEmpty());
        QCOMPARE(readOut->RAM42Lv(0)->text(), QString("-20deg"));
        // The chain fills the labels without showing the hidden window.
        QVERIFY(readOut->isHidden());
    }
};

QTEST_MAIN(tst_ReadoutOverLink)
#include "tst_ReadoutOverLink.moc"
