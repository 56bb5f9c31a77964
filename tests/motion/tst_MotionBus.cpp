#include "motion/MotionTestKit.h"

#include "common/Common.h"
#include "link/ServoPacket.h"
#include "link/ServoWin.h"
#include "motion/MotionScript.h"
#include "pose/PoseWin.h"
#include "readout/ServoReturnWin.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/Pictures.h"
#include "support/PtyPair.h"
#include "support/ServoBusModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <sys/ioctl.h>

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

// Moves of every servo by a tenth of a degree or so, so that no move is
// slowed down for its speed; step k's angles spell k (mod 256) so the order
// shows in each packet, and it lasts periods[k % periods.size()] ms.
QString EveryServoScript(int steps, const QList<int> &periods)
{
    QStringList lines;
    for (int k = 0; k < steps; ++k) {
        QStringList fields;
        for (int s = 0; s < 24; ++s)
            fields << QString::number(s % 2 ? k % 16 : (k / 16) % 16);
        fields << QString::number(periods[k % periods.size()]);
        lines << QStringLiteral("Move(%1)").arg(fields.join(u','));
    }
    return lines.join(u'\n');
}

// A line of its own whose bus model reads on a thread of its own, so a busy
// moment of the window's thread cannot make a packet seem to arrive late.
class ThreadedBus
{
public:
    ThreadedBus()
    {
        mThread.start();
        mContext.moveToThread(&mThread);
        On([this] {
            mModel = new ServoBusModel(mPty);
            for (int id = 1; id <= 24; ++id)
                mModel->AddServo(id);
        });
    }
    ~ThreadedBus()
    {
        On([this] {
            delete mModel;
            mModel = nullptr;
            mContext.moveToThread(mMain);
        });
        mThread.quit();
        mThread.wait();
    }
    ThreadedBus(const ThreadedBus &) = delete;
    ThreadedBus &operator=(const ThreadedBus &) = delete;

    PtyPair &Pty() { return mPty; }
    // Runs `work` on the model's thread and returns when it is done.
    void On(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&mContext, work, Qt::BlockingQueuedConnection);
    }
    ServoBusModel *Model() const { return mModel; }
    QList<ServoBusModel::Packet> Packets()
    {
        QList<ServoBusModel::Packet> packets;
        On([&] { packets = mModel->Packets(); });
        return packets;
    }

private:
    PtyPair mPty;
    QThread mThread;
    QObject mContext;
    QThread *mMain = QThread::currentThread();
    ServoBusModel *mModel = nullptr;
};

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
        // The last step's line stays shown, not selected.
        QCOMPARE(Highlighted(mWin), Line("TorqueOFF", {{2, "0"}, {3, "0"}}));
        QVERIFY(!mWin->mEF()->textCursor().hasSelection());
    }

    // After a run, Write Pose (in the pose window, where the line the run
    // showed last cannot be seen) replaces no line of the script, and leaving
    // its row writes every line into its file.
    void writePoseAfterARunKeepsEveryLine()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath("WAVE.TXT");
        QFile script(file);
        const QByteArray bytes = WaveLines().join(u'\n').toUtf8();
        QVERIFY(script.open(QIODevice::WriteOnly) && script.write(bytes) == bytes.size());
        script.close();
        mWin->OpenData(file);
        QSignalSpy steps(mWin, &MotionWin::StepSent);
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(steps.size(), 6, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->IsPlaying(), 20000);
        QCOMPARE(Highlighted(mWin), WaveLines().constLast());
        PoseWin *pose = PoseWin::Get();
        QTest::mouseClick(pose->SetMovePB(), Qt::LeftButton);
        ClickRow(mWin, 0);
        QStringList lines = WaveLines();
        lines.insert(5, pose->MakeTextPoseData());
        QCOMPARE(Contents(file), lines.join(u'\n').toUtf8());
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
        QVERIFY2(MessageText::Whole(note).contains("the motion playback"),
            qPrintable(MessageText::Whole(note)));
        QTest::mouseClick(pose->TorquePB(1), Qt::LeftButton);
        QTest::mouseClick(mWin->StopPB(), Qt::LeftButton);
        CloseNotes();
        QCOMPARE(SentUntilNow(), QList<QByteArray> {Sealed("faaf00001e0501020a00c80000")});
        // Stop gave the line back.
        QTest::mouseClick(pose->TorquePB(1), Qt::LeftButton);
        QCOMPARE(SentUntilNow().size(), 1);
    }

    // A script played on a line drained at 9600 bit/s, its steps 30 ms
    // apart, or 10 ms from a given line on (shorter than their packets' wire
    // time), the window's thread perhaps held up after each step: the link
    // stays, every packet arrives in order, none before the one ahead of it
    // has left and none sooner than its delay after the one before; the run
    // ends once its last packet is out. The window says once, naming the
    // first short step's line, that the script runs late, whether the timers
    // fire on time or late; a script that keeps its times gets no such note.
    void aScriptFasterThanTheLineRunsLateButWhole_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("servos");
        QTest::addColumn<int>("shortFrom"); // 0: no step is short
        QTest::addColumn<int>("busyMs"); // the window's thread held after each step
        QTest::newRow("60 steps shorter than their wire time") << 60 << 2 << 1 << 0;
        QTest::newRow("900 moves ahead of the line") << 900 << 1 << 1 << 0;
        QTest::newRow("short from line 11, the window late after each step") << 30 << 2 << 11 << 30;
        QTest::newRow("steps that keep their time, the window late after each step")
            << 30 << 2 << 0 << 30;
    }

    void aScriptFasterThanTheLineRunsLateButWhole()
    {
        QFETCH(int, steps);
        QFETCH(int, servos);
        QFETCH(int, shortFrom);
        QFETCH(int, busyMs);
        Reconnect(kRow9600);
        mModel->SetPacedReading(9600);
        QStringList lines;
        for (int k = 0; k < steps; ++k) {
            QStringList fields(24, QStringLiteral("x"));
            for (int s = 0; s < servos; ++s)
                fields[1 + s] = QString::number(k % 100);
            const int timeMs = shortFrom > 0 && k + 1 >= shortFrom ? 10 : 30;
            lines << QStringLiteral("Move(%1,%2)").arg(fields.join(u',')).arg(timeMs);
        }
        mWin->mEF()->setPlainText(lines.join(u'\n'));
        const MotionScript::ParseResult parsed = MotionScript::Parse(lines.join(u'\n'));
        QVERIFY(parsed.ok());
        const qint64 wireMs = qint64(steps) * (8 + 5 * servos) * 10 * 1000 / 9600;
        const QMetaObject::Connection holder = connect(mWin, &MotionWin::StepSent, this, [busyMs] {
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < busyMs) { }
        });
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            !mWin->IsPlaying(), int(2 * (wireMs + qint64(steps) * (30 + busyMs)) + 10000));
        disconnect(holder);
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
        int notes = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            notes += w->objectName() == QLatin1String("LineTooSlow") && w->isVisible();
        QCOMPARE(notes, shortFrom > 0 ? 1 : 0);
        if (shortFrom > 0) {
            const QString note = MessageText::Whole(Note("LineTooSlow"));
            QVERIFY2(note.contains(
                         QStringLiteral("line at 9600 bit/s carries their packets, so from line "
                                        "%1 on the playback runs late")
                             .arg(shortFrom)),
                qPrintable(note));
        }
        CloseNotes();
        mModel->SetPacedReading(0);
        mModel->ClearPackets();
    }

    // A device that stops reading mid-run: the link lets it go once the
    // system takes no more, the playback ends at once and says what was not
    // sent, and what did arrive came whole and in order.
    void aDeviceThatStopsReadingEndsThePlayback_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("baud");
        QTest::newRow("9600 bit/s") << kRow9600 << 9600;
        QTest::newRow("115200 bit/s") << kRow115200 << 115200;
    }

    void aDeviceThatStopsReadingEndsThePlayback()
    {
        QFETCH(int, row);
        QFETCH(int, baud);
        Reconnect(row);
        mModel->SetPacedReading(baud);
        const QString script = EveryServoScript(900, {5});
        const MotionScript::ParseResult parsed = MotionScript::Parse(script);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        mWin->mEF()->setPlainText(script);
        int read = 0;
        const QMetaObject::Connection stopper
            = connect(mModel.get(), &ServoBusModel::PacketReceived, this, [&] {
                  if (++read == 10)
                      mModel->SetReading(false);
              });
        QSignalSpy steps(mWin, &MotionWin::StepSent);
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        // The system's queue of a pseudo-terminal holds some 20 kB: at 9600
        // bit/s the run fills it for about 20 s before anything waits.
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->IsPlaying(), 180000);
        disconnect(stopper);
        QVERIFY(!ServoWin::Get()->IsConnected());
        QVERIFY(!mWin->Stepper().IsEmpty());
        QMessageBox *note = Note("LineLost");
        QVERIFY(note);
        const QRegularExpressionMatch unsent
            = QRegularExpression("stopped taking bytes\\. (\\d+) packets? (?:was|were) not sent "
                                 "\\((\\d+) bytes\\)")
                  .match(MessageText::Whole(note));
        QVERIFY2(unsent.hasMatch(), qPrintable(MessageText::Whole(note)));
        const int unsentPackets = unsent.captured(1).toInt();
        const int unsentBytes = unsent.captured(2).toInt();
        QVERIFY2(unsentPackets >= 1, qPrintable(MessageText::Whole(note)));
        // Every step's packet is 128 bytes; the first named may be part sent.
        QVERIFY2(unsentBytes > (unsentPackets - 1) * 128 && unsentBytes <= unsentPackets * 128,
            qPrintable(MessageText::Whole(note)));
        const QList<ServoBusModel::Packet> arrived = mModel->Packets();
        QVERIFY(arrived.size() >= 10);
        // What was named unsent is none of what arrived.
        QVERIFY2(arrived.size() + unsentPackets <= steps.size(),
            qPrintable(QStringLiteral("%1 arrived, %2 unsent, %3 handed to the line")
                           .arg(arrived.size())
                           .arg(unsentPackets)
                           .arg(steps.size())));
        for (qsizetype k = 0; k < arrived.size(); ++k)
            QCOMPARE(arrived[k].bytes, ServoPacket::Sealed(parsed.steps[k].packet));
        // The line's own message says the same.
        QMessageBox *lost = Note("ServoWinMessage");
        QVERIFY(lost);
        QVERIFY2(MessageText::Whole(lost).contains(unsent.captured(0)),
            qPrintable(MessageText::Whole(lost)));
        CloseNotes();

        // The stalled device reads again: drop what its queue still held.
        mModel->SetPacedReading(0);
        mModel->SetReading(true);
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                int waiting = 0;
                return ::ioctl(mPty->masterFd(), FIONREAD, &waiting) == 0 && waiting == 0;
            }(),
            10000);
        mModel->ForgetPartial();
        mModel->ClearPackets();
        Reconnect(row);
        SentUntilNow();
    }

    // The window's thread held up once for about 30 ms just before a step
    // falls due, on a line drained at its rate, with steps shorter and longer
    // than their packets' wire time: no step is shortened. The model, on a
    // thread of its own, notes between which two of its looks each step's
    // first byte came onto the line; the latest the next step's can have come
    // less the earliest this one's can have bounds the gap from above.
    void aLateTickShortensNoStep_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("shortMs");
        QTest::addColumn<int>("longMs");
        QTest::newRow("9600 bit/s, 20 and 400 ms") << kRow9600 << 9600 << 20 << 400;
        QTest::newRow("115200 bit/s, 5 and 40 ms") << kRow115200 << 115200 << 5 << 40;
    }

    void aLateTickShortensNoStep()
    {
        QFETCH(int, row);
        QFETCH(int, baud);
        QFETCH(int, shortMs);
        QFETCH(int, longMs);
        constexpr int kSteps = 16;
        // The short step whose successor the busy moment holds up.
        constexpr int kHeldAfter = 8;
        constexpr qint64 kPacketBytes = 8 + 5 * 24;
        const qint64 wireNs = kPacketBytes * 10 * 1000 * kNsPerMs / baud;
        ThreadedBus bus;
        QVERIFY2(bus.Pty().ok(), qPrintable(bus.Pty().error()));
        ServoWin *link = ServoWin::Get();
        // Whatever happens here, the link leaves this line before it goes and
        // the next test connects to the suite's own.
        const auto ownLine = qScopeGuard([this, link] {
            link->DoDisconnect();
            // Tidying up only: a link still open fails the next test's connect.
            static_cast<void>(QTest::qWaitFor([link] { return !link->IsConnected(); }, 5000));
            Common::G().SelectedPort = mPty->slavePath();
        });
        link->DoDisconnect();
        QTRY_VERIFY_WITH_TIMEOUT(!link->IsConnected(), 5000);
        Common::G().SelectedPort = bus.Pty().slavePath();
        link->BaudPM()->setCurrentIndex(row);
        link->DoConnect();
        QTRY_VERIFY_WITH_TIMEOUT(link->IsConnected(), 5000);
        bus.On([&] { bus.Model()->SetPacedReading(baud); });

        const QString script = EveryServoScript(kSteps, {shortMs, longMs});
        const MotionScript::ParseResult parsed = MotionScript::Parse(script);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        mWin->mEF()->setPlainText(script);
        // Busy from 10 ms before the free line lets the next step go until 20 ms after.
        const int busyFromMs = int(std::max<qint64>(wireNs / kNsPerMs - 10, 0));
        const QMetaObject::Connection holder
            = connect(mWin, &MotionWin::StepSent, this, [busyFromMs](int line) {
                  if (line != kHeldAfter + 1)
                      return;
                  QTimer::singleShot(busyFromMs, [] {
                      const qint64 untilNs = ServoBusModel::NowNs() + 30 * kNsPerMs;
                      while (ServoBusModel::NowNs() < untilNs) { }
                  });
              });
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->IsPlaying(), 60000);
        disconnect(holder);
        QTRY_COMPARE_WITH_TIMEOUT(bus.Packets().size(), qsizetype(kSteps), 10000);
        const QList<ServoBusModel::Packet> packets = bus.Packets();
        QVERIFY(link->IsConnected());
        CloseNotes();
        QCOMPARE(packets.size(), qsizetype(kSteps));
        for (int k = 0; k + 1 < kSteps; ++k) {
            QCOMPARE(packets[k].bytes, ServoPacket::Sealed(parsed.steps[k].packet));
            QVERIFY2(packets[k + 1].firstNs >= packets[k].lastNs, qPrintable(QString::number(k)));
            // The longest the gap can have been, against the step's delay or
            // its packet's wire time, whichever is longer.
            const qint64 mostNs = packets[k + 1].firstSeenNs - packets[k].firstAfterNs;
            const qint64 leastNs
                = std::max<qint64>(parsed.steps[k].periodMs * kNsPerMs, wireNs) - 2 * kNsPerMs;
            QVERIFY2(mostNs >= leastNs,
                qPrintable(QStringLiteral("step %1 (%2 ms) followed after %3 ms at most")
                               .arg(k + 1)
                               .arg(parsed.steps[k].periodMs)
                               .arg(double(mostNs) / kNsPerMs)));
        }
        QCOMPARE(packets.constLast().bytes, ServoPacket::Sealed(parsed.steps.constLast().packet));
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
        QVERIFY2(MessageText::Whole(note).contains("the pose read-back"),
            qPrintable(MessageText::Whole(note)));
        QVERIFY(!mWin->IsPlaying());
        CloseNotes();
        mModel->SetReplyDelayMs(0);
        QTRY_VERIFY_WITH_TIMEOUT(!pose->ReadBackActive(), 20000);
    }
};

QTEST_MAIN(tst_MotionBus)
#include "tst_MotionBus.moc"
