#include "motion/MotionTestKit.h"

#include "common/Common.h"
#include "link/ServoPacket.h"
#include "link/ServoWin.h"
#include "motion/MotionScript.h"
#include "pose/PoseWin.h"
#include "readout/ServoReturnWin.h"
#include "shell/MenuBar1.h"
#include "shell/Pictures.h"
#include "support/PtyPair.h"
#include "support/ServoBusModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace MotionTestKit;

namespace {

constexpr int kRow9600 = 0;
constexpr int kRow115200 = 6;
constexpr qint64 kNsPerMs = 1000000;

QString Line(const char *word, std::initializer_list<std::pair<int, const char *>> fields,
    const char *time = nullptr)
{
    QStringList parts(24, QStringLiteral("x"));
    for (const auto &[id, value] : fields)
        parts[id - 1] = QLatin1String(value);
    if (time)
        parts << QLatin1String(time);
    return QStringLiteral("%1(%2)").arg(QLatin1String(word), parts.join(u','));
}

// 50 ms of silence: 8 kHz, 16-bit, mono.
QByteArray SilentWave()
{
    const auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    const quint32 data = 800;
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4)
        + le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4) + QByteArray(data, '\0');
}

QByteArray Sealed(const char *hex)
{
    return ServoPacket::Sealed(QByteArray::fromHex(hex));
}

} // namespace

// Scripts played on the servo-bus model over a pseudo-terminal: what reaches
// the servos, in which order.
class tst_MotionBus : public QObject
{
    Q_OBJECT

    QTemporaryDir mDocuments;
    std::unique_ptr<PtyPair> mPty;
    std::unique_ptr<ServoBusModel> mModel;
    MotionWin *mWin = nullptr;
    QString mWave;

    // Sends a packet no servo answers and waits until the model has read it:
    // then every packet sent before it has arrived too. Returns those packets.
    QList<QByteArray> SentUntilNow()
    {
        const QByteArray marker = *ServoPacket::ReturnRequest(100, ServoPacket::kRequestRam42To59);
        // The playback holds the line until its last step has run out.
        if (mWin && !QTest::qWaitFor([this] { return !mWin->IsPlaying(); }, 5000))
            QTest::qFail("the playback never ended", __FILE__, __LINE__);
        if (!ServoWin::Get()->DoSend(marker))
            QTest::qFail("the marker packet was refused", __FILE__, __LINE__);
        QList<QByteArray> sent;
        const auto arrived = [&] {
            sent.clear();
            for (const ServoBusModel::Packet &p : mModel->Packets()) {
                if (p.bytes == ServoPacket::Sealed(marker))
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

    // Connects again at the rate of BaudPM's row `row` (0: 9600 bit/s, 6: 115200 bit/s).
    void Reconnect(int row)
    {
        ServoWin *link = ServoWin::Get();
        if (link->BaudPM()->currentIndex() == row && link->IsConnected())
            return;
        link->DoDisconnect();
        QTRY_VERIFY_WITH_TIMEOUT(!link->IsConnected(), 5000);
        link->BaudPM()->setCurrentIndex(row);
        link->DoConnect();
        QTRY_VERIFY_WITH_TIMEOUT(link->IsConnected(), 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDocuments.isValid());
        Common::ResetGlobals();
        Common::OverrideDocumentsFolder(mDocuments.path());
        Common::InitGlobals();
        mWave = mDocuments.filePath("001a.wav");
        QFile wave(mWave);
        QVERIFY(wave.open(QIODevice::WriteOnly));
        wave.write(SilentWave());
        wave.close();
        mPty = std::make_unique<PtyPair>();
        QVERIFY2(mPty->ok(), qPrintable(mPty->error()));
        mModel = std::make_unique<ServoBusModel>(*mPty);
        for (int id = 1; id <= 24; ++id)
            mModel->AddServo(id);
        ServoWin *link = ServoWin::Get();
        Common::G().SelectedPort = mPty->slavePath();
        link->DoConnect();
        QTRY_VERIFY_WITH_TIMEOUT(link->IsConnected(), 5000);
    }

    void init()
    {
        mModel->SetReplyDelayMs(0);
        mModel->SetPacedReading(0);
        Reconnect(kRow115200);
        mWin = MotionWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(mWin));
        SentUntilNow();
    }

    void cleanup()
    {
        CloseMotionWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        if (ServoWin *s = ServoWin::IfOpen())
            s->close();
        if (ServoReturnWin *r = ServoReturnWin::IfOpen())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MenuBar1::Release();
        Pictures::Release();
    }

    void playsMovesTorqueAndSoundInOrder()
    {
        TypeScript(mWin,
            Line("TorqueON", {{2, "1"}, {3, "1"}}) + "\n"
                + Line("Move", {{2, "100"}, {3, "-200"}}, "300") + "\n\n"
                + QStringLiteral("PLAY(%1,100)").arg(mWave) + "\n"
                + Line("move", {{2, "0"}, {3, "0"}}, "50") + "\n"
                + Line("TorqueOFF", {{2, "0"}, {3, "0"}}));
        QSignalSpy steps(mWin, &MotionWin::StepSent);
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QVERIFY(mWin->StopPB()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(steps.size(), 5, 5000);
        QList<int> lines;
        for (const QList<QVariant> &step : std::as_const(steps))
            lines << step.at(0).toInt();
        QCOMPARE(lines, (QList<int> {1, 2, 4, 5, 6}));

        const QList<QByteArray> expected = {
            Sealed("faaf00002402020201030100"),
            // 300 ms is slow enough for 20 degrees: 30 units.
            Sealed("faaf00001e0502026400 1e00 0338ff1e00 00"),
            // 20 degrees back in 50 ms is too fast: raised to 54 ms, 5 units.
            Sealed("faaf00001e050202000005000300000500 00"),
            Sealed("faaf00002402020200030000"),
        };
        QCOMPARE(SentUntilNow(), expected);
        QCOMPARE(mModel->Find(2)->memory[ServoBusModel::kTorque], quint8(0));
        QCOMPARE(mModel->Int16At(3, ServoBusModel::kGoalPosition), qint16(0));
        // The last step's line stays selected.
        QCOMPARE(mWin->mEF()->textCursor().selectedText(), Line("TorqueOFF", {{2, "0"}, {3, "0"}}));
    }

    void stopEndsThePlayback()
    {
        TypeScript(mWin, Line("Move", {{2, "10"}}, "500") + "\n" + Line("TorqueON", {{2, "1"}}));
        QSignalSpy steps(mWin, &MotionWin::StepSent);
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QVERIFY(steps.wait(3000));
        QTest::mouseClick(mWin->StopPB(), Qt::LeftButton);
        QVERIFY(!mWin->IsPlaying());
        QVERIFY(!mWin->StopPB()->isEnabled());
        QCOMPARE(SentUntilNow(), QList<QByteArray> {Sealed("faaf00001e0501020a00320000")});
        // Execute again starts from the first line.
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QVERIFY(steps.wait(3000));
        QCOMPARE(steps.last().at(0).toInt(), 1);
        QTest::mouseClick(mWin->StopPB(), Qt::LeftButton);
    }

    void lineHeldForTheWholeRun()
    {
        PoseWin *pose = PoseWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(pose));
        TypeScript(
            mWin, Line("Move", {{2, "10"}}, "2000") + "\n" + Line("Move", {{2, "0"}}, "100"));
        QSignalSpy steps(mWin, &MotionWin::StepSent);
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QVERIFY(steps.wait(3000));
        // Between two steps the read-back and the pose window's own sends are refused.
        QTest::mouseClick(pose->ReadAnglePB(), Qt::LeftButton);
        QVERIFY(!pose->ReadBackActive());
        QMessageBox *note = Note("ReadBackNote");
        QVERIFY(note);
        QVERIFY2(note->text().contains("the motion playback"), qPrintable(note->text()));
        QTest::mouseClick(pose->TorquePB(1), Qt::LeftButton);
        QTest::mouseClick(mWin->StopPB(), Qt::LeftButton);
        CloseNotes();
        QCOMPARE(SentUntilNow(), QList<QByteArray> {Sealed("faaf00001e0501020a00c80000")});
        // Stop gave the line back.
        QTest::mouseClick(pose->TorquePB(1), Qt::LeftButton);
        QCOMPARE(SentUntilNow().size(), 1);
    }

    // A script whose steps are shorter than their packets' wire time, played
    // on a line drained at 9600 bit/s: the link stays, every packet arrives in
    // order, none before the one ahead of it has left and none sooner than its
    // delay after the one before; the run ends once its last packet is out,
    // and the window says once that the script runs late.
    void aScriptFasterThanTheLineRunsLateButWhole_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("servos");
        QTest::newRow("60 steps shorter than their wire time") << 60 << 2;
        QTest::newRow("900 moves ahead of the line") << 900 << 1;
    }

    void aScriptFasterThanTheLineRunsLateButWhole()
    {
        QFETCH(int, steps);
        QFETCH(int, servos);
        Reconnect(kRow9600);
        mModel->SetPacedReading(9600);
        QStringList lines;
        for (int k = 0; k < steps; ++k) {
            QStringList fields(24, QStringLiteral("x"));
            for (int s = 0; s < servos; ++s)
                fields[1 + s] = QString::number(k % 100);
            lines << QStringLiteral("Move(%1,10)").arg(fields.join(u','));
        }
        mWin->mEF()->setPlainText(lines.join(u'\n'));
        const MotionScript::ParseResult parsed = MotionScript::Parse(lines.join(u'\n'));
        QVERIFY(parsed.ok());
        const qint64 wireMs = qint64(steps) * (8 + 5 * servos) * 10 * 1000 / 9600;
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->IsPlaying(), int(2 * wireMs + 10000));
        // The run ended with its last packet out: at most that one is still being read.
        QVERIFY2(mModel->Packets().size() >= steps - 1,
            qPrintable(QString::number(mModel->Packets().size())));
        QTRY_COMPARE_WITH_TIMEOUT(mModel->Packets().size(), qsizetype(steps), 5000);
        QVERIFY(ServoWin::Get()->IsConnected());
        const QList<ServoBusModel::Packet> packets = mModel->Packets();
        for (int k = 0; k < steps; ++k) {
            const QByteArray &bytes = packets[k].bytes;
            QVERIFY(packets[k].checksumOk);
            QCOMPARE(bytes.size(), 8 + 5 * servos);
            // Servo 2's goal position: the step's own angle, so the order shows.
            QCOMPARE(quint8(bytes[7]), quint8(2));
            QCOMPARE(quint8(bytes[8]), quint8(k % 100));
            if (k > 0) {
                QVERIFY2(
                    packets[k].firstNs >= packets[k - 1].lastNs, qPrintable(QString::number(k)));
            }
        }
        // No step was cut short: from the first step to the last, each had its
        // delay or its packet's wire time, whichever is longer. (The model reads
        // on this thread, so single gaps can show its pauses; the span cannot.)
        qint64 leastNs = 0;
        for (int k = 0; k + 1 < steps; ++k) {
            const qint64 wireNs = qint64(packets[k].bytes.size()) * 10 * 1000 * kNsPerMs / 9600;
            leastNs += std::max(parsed.steps[k].periodMs * kNsPerMs, wireNs);
        }
        const qint64 spanNs = packets.constLast().firstNs - packets.constFirst().firstNs;
        QVERIFY2(spanNs >= leastNs - 5 * kNsPerMs,
            qPrintable(QStringLiteral("%1 ns for at least %2 ns").arg(spanNs).arg(leastNs)));
        QVERIFY(Note("LineTooSlow"));
        int notes = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            notes += w->objectName() == QLatin1String("LineTooSlow") && w->isVisible();
        QCOMPARE(notes, 1);
        CloseNotes();
        mModel->SetPacedReading(0);
        mModel->ClearPackets();
    }

    void noPlaybackDuringReadBack()
    {
        PoseWin *pose = PoseWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(pose));
        mModel->SetReplyDelayMs(400);
        QTest::mouseClick(pose->ReadAnglePB(), Qt::LeftButton);
        QVERIFY(pose->ReadBackActive());
        TypeScript(mWin, Line("TorqueON", {{2, "1"}}));
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QMessageBox *note = Note("LineRefused");
        QVERIFY(note);
        QVERIFY2(note->text().contains("the pose read-back"), qPrintable(note->text()));
        QVERIFY(!mWin->IsPlaying());
        CloseNotes();
        mModel->SetReplyDelayMs(0);
        QTRY_VERIFY_WITH_TIMEOUT(!pose->ReadBackActive(), 20000);
    }
};

QTEST_MAIN(tst_MotionBus)
#include "tst_MotionBus.moc"
