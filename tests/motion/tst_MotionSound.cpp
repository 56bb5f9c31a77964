#include "motion/MotionTestKit.h"

#include "link/ServoPacket.h"
#include "shell/MessageText.h"
#include "support/AudioRecorder.h"
#include "support/AudioServer.h"
#include "support/PtyPair.h"
#include "support/ServoBusModel.h"
#include "support/SoundRows.h"
#include "support/StallCheck.h"
#include "support/ToneFiles.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

using namespace MotionTestKit;
using ToneFiles::Form;

namespace {

constexpr qint64 kMsNs = 1000000;
// Silence that tells a sound's end from a dropout of an output a busy machine starves.
constexpr int kQuietMs = 2000;
// Samples of a sound of minutes: close to 6 minutes of 44.1 kHz stereo, under
// the most a sound may take, so it is decoded rather than refused.
constexpr qint64 kLongBytes = qint64(60) << 20;
// A move of servo 2 to 10 degrees in 500 ms, and its packet written out.
const QString kMove = QStringLiteral("Move(x,10,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,500)");
const char *const kMovePacket = "faaf00001e0501020a00320000";

} // namespace

// PLAY lines of the motion window on a private audio server whose output is
// recorded: the sound is heard whole, or the script stops before it starts.
class tst_MotionSound : public QObject
{
    Q_OBJECT

    AudioServer mServer;
    std::unique_ptr<AudioRecorder> mRecorder;
    QTemporaryDir mDocuments;
    QTemporaryDir mFiles;
    MotionWin *mWin = nullptr;
    std::unique_ptr<PtyPair> mPty;
    std::unique_ptr<ServoBusModel> mBus;

    // The servo tester connected to a bus of 24 servos on a pseudo-terminal.
    bool ConnectBus()
    {
        mPty = std::make_unique<PtyPair>();
        if (!mPty->ok())
            return false;
        mBus = std::make_unique<ServoBusModel>(*mPty);
        for (int id = 1; id <= 24; ++id)
            mBus->AddServo(id);
        // The tester picks a port of its own list when it opens: the bus is chosen after.
        ServoWin *link = ServoWin::Get();
        Common::G().SelectedPort = mPty->slavePath();
        link->DoConnect();
        return QTest::qWaitFor([] { return ServoWin::Get()->IsConnected(); }, 5000);
    }

    // The packets the servos have been sent up to now: a packet no servo
    // answers goes after them, and what arrived before it is what was sent.
    QList<QByteArray> SentUntilNow()
    {
        const QByteArray marker = *ServoPacket::ReturnRequest(100, ServoPacket::kRequestRam42To59);
        if (!ServoWin::Get()->DoSend(marker))
            return {"<the marker packet was refused>"};
        QList<QByteArray> sent;
        const auto arrived = [&] {
            sent.clear();
            for (const ServoBusModel::Packet &p : mBus->Packets()) {
                if (p.bytes == ServoPacket::Sealed(marker))
                    return true;
                sent.append(p.bytes);
            }
            return false;
        };
        if (!QTest::qWaitFor(arrived, 5000))
            return {"<the marker packet never arrived>"};
        mBus->ClearPackets();
        return sent;
    }

    QString Tone(Form form, const ToneFiles::Tone &tone)
    {
        const QString path = mFiles.filePath(QStringLiteral("%1.wav").arg(QTest::currentDataTag()));
        return ToneFiles::Write(path, form, tone) ? path : QString();
    }

    // Runs a script of one PLAY line for the file; what was heard of the 1 kHz tone.
    AudioRecorder::Heard Run(const QString &path, int ms)
    {
        TypeScript(mWin, QStringLiteral("PLAY(%1,%2)").arg(path).arg(ms));
        const qint64 from = AudioRecorder::NowNs();
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return !mWin->IsPlaying(); }, ms + 60000))
            return {};
        // The run ends as the sound does, give or take the output's start:
        // measured once the recording has fallen silent after it.
        return mRecorder->HeardToTheEnd(from, 1000, kQuietMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(mServer.Start(), qPrintable(mServer.Error()));
        mRecorder = std::make_unique<AudioRecorder>(mServer);
        QVERIFY2(mRecorder->Start(), qPrintable(mRecorder->Error()));
        QVERIFY(mDocuments.isValid());
        QVERIFY(mFiles.isValid());
        UseDocuments(mDocuments.path());
    }

    void init()
    {
        mWin = MotionWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(mWin));
    }

    void cleanup()
    {
        CloseMotionWindows();
        mBus.reset();
        mPty.reset();
    }

    void tonesHeardWhole_data() { SoundRows::ToneLengths(); }

    void tonesHeardWhole()
    {
        QFETCH(int, ms);
        const QString path = Tone(Form::Pcm16, {ms});
        QVERIFY(!path.isEmpty());
        const AudioRecorder::Heard heard = Run(path, ms);
        qInfo("motion PLAY line: %.0f of %d ms heard at 1 kHz", heard.ms, ms);
        QVERIFY2(heard.ms >= 0.95 * ms, heard.Text().constData());
        QVERIFY2(heard.ms <= ms + 5, "the tone was heard more than once");
    }

    void soundsDecodedOncePerRun()
    {
        const QString path = Tone(Form::Pcm16, {300});
        QVERIFY(!path.isEmpty());
        // Every open of the file is an event here; a stat is not.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN) >= 0);
        // Two lines name the file: it is still read once, for the check and both plays.
        TypeScript(mWin, QStringLiteral("PLAY(%1,1000)\nPLAY(%1,1000)").arg(path));
        const qint64 from = AudioRecorder::NowNs();
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->IsPlaying(), 60000);
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                opens += (event->mask & IN_OPEN) ? 1 : 0;
                at += sizeof(inotify_event) + event->len;
            }
        }
        ::close(watch);
        QCOMPARE(opens, 1);
        const AudioRecorder::Heard heard = mRecorder->HeardToTheEnd(from, 1000, kQuietMs);
        QVERIFY2(heard.ms >= 0.95 * 600, heard.Text().constData());
    }

    void formsPlayedOrRefused_data() { SoundRows::Forms(true); }

    void formsPlayedOrRefused()
    {
        QFETCH(Form, form);
        QFETCH(int, rate);
        QFETCH(QString, problem);
        const QString path = Tone(form, {300, 1000, rate});
        QVERIFY(!path.isEmpty());
        if (problem.isEmpty()) {
            const AudioRecorder::Heard heard = Run(path, 300);
            QVERIFY2(heard.ms >= 0.95 * 300, heard.Text().constData());
            return;
        }
        const qint64 from = AudioRecorder::NowNs();
        TypeScript(mWin, QStringLiteral("PLAY(%1,300)").arg(path));
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QMessageBox *note = Note(QStringLiteral("ScriptError"));
        QVERIFY(note);
        QVERIFY2(MessageText::Whole(note).startsWith(QStringLiteral("Sound file is not found...")),
            qPrintable(MessageText::Whole(note)));
        QVERIFY2(MessageText::Whole(note).contains(problem), qPrintable(MessageText::Whole(note)));
        QVERIFY(!mWin->IsPlaying());
        // Nothing is played.
        const qint64 to = AudioRecorder::NowNs() + 2000 * kMsNs;
        QVERIFY(mRecorder->WaitUntilRecorded(to));
        const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
        QCOMPARE(heard.ms + heard.otherMs, 0.0);
    }

    // A script naming a sound of minutes: Execute decodes it while the window
    // thread goes on, and only then does the run start, or the script's
    // message come, as when the sound is short.
    void longSoundReadWhileTheWindowAnswers_data()
    {
        QTest::addColumn<QString>("after"); // the lines after the long sound's; %1 its folder
        QTest::addColumn<QByteArrayList>("sent");
        QTest::addColumn<QString>("refusal"); // the script's message, empty when it runs
        QTest::newRow("the run starts once the sound is read")
            << kMove << QByteArrayList {ServoPacket::Sealed(QByteArray::fromHex(kMovePacket))}
            << QString();
        QTest::newRow("a sound refused after it stops the start")
            << QStringLiteral("PLAY(%1/missing.wav,100)\n") + kMove << QByteArrayList {}
            << QStringLiteral("Sound file is not found...\n\nLine 2: \"%1/missing.wav\" does not "
                              "exist.");
    }

    void longSoundReadWhileTheWindowAnswers()
    {
        QFETCH(QString, after);
        QFETCH(QByteArrayList, sent);
        QFETCH(QString, refusal);
        QVERIFY2(ConnectBus(), qPrintable(mPty->error()));
        const QString longPath = mFiles.filePath(QStringLiteral("long.wav"));
        QVERIFY(ToneFiles::WriteLong(longPath, {0, 1000, 44100, 2}, kLongBytes));
        after.replace(QStringLiteral("%1"), mFiles.path());
        TypeScript(mWin, QStringLiteral("PLAY(%1,100)\n%2").arg(longPath, after));
        StallCheck::DecodeThreads decoding;
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        // While the sound is read, the window says so and Stop is within reach.
        QCOMPARE(mWin->cursor().shape(), Qt::BusyCursor);
        QVERIFY(mWin->IsPlaying());
        QVERIFY(mWin->StopPB()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(
            mWin->cursor().shape() != Qt::BusyCursor, ReplayCheck::kPatienceMs);
        // The run, if it starts, waits a while before its first step: nothing
        // has been sent while the sound was read.
        QVERIFY(mBus->Packets().isEmpty());
        if (refusal.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!mWin->IsPlaying(), ReplayCheck::kPatienceMs);
        } else {
            QMessageBox *note = Note(QStringLiteral("ScriptError"));
            QVERIFY(note);
            QCOMPARE(MessageText::Whole(note), refusal.arg(mFiles.path()));
            QVERIFY(!mWin->IsPlaying());
            QVERIFY(!mWin->StopPB()->isEnabled());
        }
        QCOMPARE(decoding.OnWindowThread(), 0);
        QVERIFY(decoding.Elsewhere() > 0);
        QCOMPARE(SentUntilNow(), sent);
    }

    // Stop, or closing the window, while Execute still reads a long sound
    // abandons the start: no step is sent and nothing of the sound is heard.
    void startAbandonedWhileReading_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("Stop") << false;
        QTest::newRow("closing the window") << true;
    }

    void startAbandonedWhileReading()
    {
        QFETCH(bool, close);
        QVERIFY2(ConnectBus(), qPrintable(mPty->error()));
        const QString longPath = mFiles.filePath(QStringLiteral("longtone.wav"));
        QVERIFY(ToneFiles::WriteLong(longPath, {1000, 1000, 44100, 2}, kLongBytes));
        TypeScript(mWin, QStringLiteral("%1\nPLAY(%2,100)\n%1").arg(kMove, longPath));
        const qint64 from = AudioRecorder::NowNs();
        QTest::mouseClick(mWin->StartPB(), Qt::LeftButton);
        QCOMPARE(mWin->cursor().shape(), Qt::BusyCursor);
        if (close) {
            QPointer<MotionWin> guard(mWin);
            AnswerPrompt(QMessageBox::Discard);
            mWin->close();
            QTRY_VERIFY(guard.isNull());
        } else {
            QTest::mouseClick(mWin->StopPB(), Qt::LeftButton);
            QVERIFY(!mWin->IsPlaying());
            QVERIFY(!mWin->StopPB()->isEnabled());
            QCOMPARE(mWin->cursor().shape(), Qt::ArrowCursor);
        }
        // The decoding stops; a run started after it would have sent its
        // first step, and played the tone, well before this.
        QTRY_COMPARE_WITH_TIMEOUT(
            QThreadPool::globalInstance()->activeThreadCount(), 0, ReplayCheck::kPatienceMs);
        const qint64 to = AudioRecorder::NowNs()
            + (MotionStepper::kStartDelayMs + 1000 + StallCheck::kToneMs) * kMsNs;
        QVERIFY(mRecorder->WaitUntilRecorded(to));
        const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
        QCOMPARE(heard.ms + heard.otherMs, 0.0);
        QCOMPARE(SentUntilNow(), QByteArrayList {});
    }
};

QTEST_MAIN(tst_MotionSound)
#include "tst_MotionSound.moc"
