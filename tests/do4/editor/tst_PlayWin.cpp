#include "do4/editor/PlayWin.h"

#include "Screenshot.h"
#include "support/AudioRecorder.h"
#include "support/AudioServer.h"
#include "support/ReplayCheck.h"
#include "support/SoundRows.h"
#include "support/StallCheck.h"
#include "support/ToneFiles.h"
#include "voice/NoteCheck.h"
#include "voice/SoundFile.h"
#include "voice/SoundOutput.h"
#include "voice/SoundPlayer.h"
#include "voice/SoundSeam.h"
#include "voice/VoiceTestKit.h"
#include "voice/WithoutEvents.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

using ToneFiles::Form;

namespace {

// What a row's sound file holds when the window gets it.
enum class Holds {
    Tone,
    LongTone, // minutes of samples: seconds of decoding
    NothingLeft, // a header whose samples are cut off before they are decoded
};

// Every thread of the global pool held, so a decoding asked for meanwhile
// waits in the pool's queue until the hold ends.
class PoolHeld
{
public:
    PoolHeld()
        : mThreads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < mThreads; ++i)
            QThreadPool::globalInstance()->start([this] {
                mStarted.release();
                mReleased.acquire();
            });
    }
    ~PoolHeld()
    {
        Release();
        QThreadPool::globalInstance()->waitForDone();
    }
    PoolHeld(const PoolHeld &) = delete;
    PoolHeld &operator=(const PoolHeld &) = delete;

    // Whether every thread is held; false after the patience.
    bool Holding() { return mStarted.tryAcquire(mThreads, ReplayCheck::kPatienceMs); }
    void Release()
    {
        if (!mDone)
            mReleased.release(mThreads);
        mDone = true;
    }

private:
    const int mThreads;
    QSemaphore mStarted;
    QSemaphore mReleased;
    bool mDone = false;
};

// The sound at `path` as the window gets it: for NothingLeft, its samples are
// cut off once the header is read, before their decoding begins. Null when
// the pool could not be held for that.
SoundPlayer *OpenSound(const QString &path, Holds holds)
{
    if (holds != Holds::NothingLeft)
        return new SoundPlayer(path);
    PoolHeld pool;
    if (!pool.Holding())
        return nullptr;
    auto *sound = new SoundPlayer(path);
    if (!QFile::resize(path, 44)) {
        delete sound;
        return nullptr;
    }
    return sound;
}

} // namespace

Q_DECLARE_METATYPE(Holds)
Q_DECLARE_METATYPE(std::optional<SoundOutput::Phase>)

// The sound window on a private audio server whose output is recorded.
class tst_PlayWin : public QObject
{
    Q_OBJECT

private:
    // About six minutes of 44.1 kHz stereo, under the 64 MiB a sound may take:
    // seconds of decoding.
    static constexpr qint64 kLongBytes = qint64(60) << 20;

    QTemporaryDir mDir;
    AudioServer mServer;
    std::unique_ptr<AudioRecorder> mRecorder;

    QString Tone(const QString &name, Form form, const ToneFiles::Tone &tone)
    {
        const QString path = mDir.filePath(name);
        if (!ToneFiles::Write(path, form, tone))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Opens a window on the file, as the editor does, and waits until its
    // sound has ended: what was heard of the 1 kHz tone.
    AudioRecorder::Heard PlayInWindow(const QString &path)
    {
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *sound = new SoundPlayer(path);
        if (!sound->IsOpen()) {
            delete sound;
            return {};
        }
        const qint64 from = AudioRecorder::NowNs();
        win.DoSound(sound, QFileInfo(path).fileName());
        if (!QTest::qWaitFor([&] { return !sound->IsPlaying(); },
                int(sound->DurationMs()) + SoundPlayer::kStallMs + ReplayCheck::kPatienceMs))
            return {};
        const qint64 to = AudioRecorder::NowNs() + ReplayCheck::kTailMs * ReplayCheck::kMsNs;
        mRecorder->WaitUntilRecorded(to);
        return mRecorder->HeardBetween(from, to, 1000);
    }

    QString Wav(const QString &name, int ms)
    {
        const QString path = mDir.filePath(name);
        QFile file(path);
        const QByteArray bytes = VoiceTestKit::ToneWav(ms);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    static QPushButton *Button(PlayWin *win)
    {
        return win->findChild<QPushButton *>(QStringLiteral("PushButton1"));
    }
    // A sound decoded before the window gets it, so it plays without the
    // window thread's event loop.
    SoundPlayer *Decoded(const QString &path)
    {
        return new SoundPlayer(path, SoundFile::Load(path));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        QVERIFY2(mServer.Start(), qPrintable(mServer.Error()));
        mRecorder = std::make_unique<AudioRecorder>(mServer);
        QVERIFY2(mRecorder->Start(), qPrintable(mRecorder->Error()));
    }

    void cleanup() { SoundSeam::SetFailedStart(std::nullopt); }

    void createdStoppedWithoutSound()
    {
        auto *win = new PlayWin;
        QPointer<PlayWin> guard(win);
        QCOMPARE(win->windowTitle(), QStringLiteral("Sound"));
        QCOMPARE(Button(win)->text(), QStringLiteral("Stop"));
        QVERIFY(win->Timer1()->isActive());
        QCOMPARE(win->Timer1()->interval(), PlayWin::kTimerMs);
        QVERIFY(!win->Timer1()->isSingleShot());
        // Without a sound, neither the button nor the timer changes anything.
        QTest::mouseClick(Button(win), Qt::LeftButton);
        QSignalSpy tick(win->Timer1(), &QTimer::timeout);
        QVERIFY(tick.wait(ReplayCheck::kPatienceMs));
        QCOMPARE(Button(win)->text(), QStringLiteral("Stop"));
        win->close();
        QTRY_VERIFY(guard.isNull());
    }

    void playsStopsAndPlaysAgain()
    {
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        // Long enough for the caption's 200 ms tick to see it play, also when
        // a busy machine holds the tick up for a second.
        auto *sound = new SoundPlayer(Wav(QStringLiteral("001a.wav"), 3000));
        QVERIFY(sound->IsOpen());
        win.DoSound(sound, QStringLiteral("001a.wav"));
        QCOMPARE(win.windowTitle(), QStringLiteral("001a.wav"));
        QVERIFY(win.isVisible());
        QCOMPARE(win.Sound(), sound);
        QVERIFY(SaveScreenshot(&win, QStringLiteral("PlayWin.png")));
        QTRY_COMPARE_WITH_TIMEOUT(
            Button(&win)->text(), QStringLiteral("Stop"), ReplayCheck::kPatienceMs);
        // The tone ends: "Play".
        QTRY_COMPARE_WITH_TIMEOUT(
            Button(&win)->text(), QStringLiteral("Play"), ReplayCheck::kPatienceMs);
        QVERIFY(win.NoteLB()->text().isEmpty());
        // Each click turns the caption at once.
        QTest::mouseClick(Button(&win), Qt::LeftButton);
        QCOMPARE(Button(&win)->text(), QStringLiteral("Stop"));
        QVERIFY(sound->IsPlaying());
        QTest::mouseClick(Button(&win), Qt::LeftButton);
        QVERIFY(!sound->IsPlaying());
        QCOMPARE(Button(&win)->text(), QStringLiteral("Play"));
    }

    void playClickIsNeverLost_data()
    {
        QTest::addColumn<bool>("ended"); // the sound ends before the click, else it is stopped
        QTest::newRow("the sound ended since the last tick") << true;
        QTest::newRow("Stop right after Play") << false;
    }

    // The button acts on what the sound does, and its caption says it at
    // once: a click that follows a change before the timer's next tick is
    // not lost.
    void playClickIsNeverLost()
    {
        QFETCH(bool, ended);
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        SoundPlayer *sound
            = Decoded(Tone(QStringLiteral("quick.wav"), Form::Pcm16, {ended ? 1000 : 3000}));
        QSignalSpy ticks(win.Timer1(), &QTimer::timeout);
        win.DoSound(sound, QStringLiteral("quick.wav"));
        QCOMPARE(Button(&win)->text(), QStringLiteral("Stop"));
        if (!ended) {
            QTest::mouseClick(Button(&win), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(
                Button(&win)->text(), QStringLiteral("Play"), ReplayCheck::kPatienceMs);
            ticks.clear();
            QTest::mouseClick(Button(&win), Qt::LeftButton);
        } else {
            // From the window's start the event loop does not run: no tick
            // comes in between.
            QVERIFY(WaitWithoutEvents(
                [sound] { return !sound->IsPlaying(); }, ReplayCheck::kPatienceMs));
        }
        const qint64 from = AudioRecorder::NowNs();
        QTest::mouseClick(Button(&win), Qt::LeftButton);
        QCOMPARE(ticks.count(), 0);
        QCOMPARE(sound->IsPlaying(), ended);
        QCOMPARE(Button(&win)->text(), ended ? QStringLiteral("Stop") : QStringLiteral("Play"));
        if (ended) {
            QVERIFY(StallCheck::WaitUntilHeard(*mRecorder, from, 950));
            return;
        }
        // Stopped, and the timer's next tick agrees.
        QVERIFY(ticks.wait(ReplayCheck::kPatienceMs));
        QCOMPARE(Button(&win)->text(), QStringLiteral("Play"));
        QVERIFY(!sound->IsPlaying());
    }

    void notesShownWhole_data()
    {
        using Phase = SoundOutput::Phase;
        const std::optional<Phase> none;
        QTest::addColumn<QString>("name");
        QTest::addColumn<Holds>("holds");
        QTest::addColumn<std::optional<Phase>>("output"); // how the play ends
        QTest::addColumn<QString>("note");
        QTest::newRow("reading a long sound")
            << "long.wav" << Holds::LongTone << none << "Reading the sound: 0 %";
        QTest::newRow("output refused") << "a.wav" << Holds::Tone << std::optional(Phase::Refused)
                                        << "The audio output refused the sound.";
        QTest::newRow("output broke off") << "a.wav" << Holds::Tone << std::optional(Phase::Broken)
                                          << "The audio output broke off the sound.";
        QTest::newRow("server unreachable")
            << "a.wav" << Holds::Tone << std::optional(Phase::Unreachable)
            << "The audio server cannot be reached; once it runs again, restart the program to "
               "hear sounds.";
        const QString longName = QStringLiteral(
            "a_greeting_for_the_whole_family_recorded_on_the_first_morning_of_the_summer_"
            "holidays_to_be_played_by_the_robot_at_breakfast.wav");
        QTest::newRow("a long file name")
            << longName << Holds::NothingLeft << none << "\"" + longName + "\" holds no samples.";
    }

    // Every text the note under the button can show is read whole in the
    // window as wide as it opens: broken into lines, a file name too, and
    // the window taller by the lines it needs.
    void notesShownWhole()
    {
        QFETCH(QString, name);
        QFETCH(Holds, holds);
        QFETCH(std::optional<SoundOutput::Phase>, output);
        QFETCH(QString, note);
        const QString path = mDir.filePath(name);
        if (holds == Holds::LongTone)
            QVERIFY(ToneFiles::WriteLong(path, {1000, 1000, 44100, 2}, kLongBytes));
        else
            QVERIFY(ToneFiles::Write(path, Form::Pcm16, {300}));
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        // Held back after a chunk, the reading is seen however fast the machine.
        StallCheck::DecodeThreads decoding;
        if (holds == Holds::LongTone)
            decoding.Hold();
        SoundPlayer *sound = OpenSound(path, holds);
        QVERIFY(sound && sound->IsOpen());
        SoundSeam::SetFailedStart(output);
        win.DoSound(sound, name);
        QLabel *line = win.NoteLB();
        QTRY_COMPARE_WITH_TIMEOUT(
            NoteCheck::Squeezed(line->text()), NoteCheck::Squeezed(note), ReplayCheck::kPatienceMs);
        const QString cut = NoteCheck::Cut(line, &win);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        QCOMPARE(win.width(), 198);
        QVERIFY(line->isVisible());
        QVERIFY(SaveScreenshot(&win,
            QStringLiteral("PlayWin-note-%1.png")
                .arg(QString::fromUtf8(QTest::currentDataTag())
                         .replace(QLatin1Char(' '), QLatin1Char('-')))));
    }

    void eachWindowOwnsItsSound()
    {
        auto *first = new PlayWin;
        auto *second = new PlayWin;
        QPointer<SoundPlayer> one = new SoundPlayer(Wav(QStringLiteral("a.wav"), 100));
        QPointer<SoundPlayer> two = new SoundPlayer(Wav(QStringLiteral("b.wav"), 100));
        first->DoSound(one, QStringLiteral("a.wav"));
        second->DoSound(two, QStringLiteral("b.wav"));
        QCOMPARE(first->windowTitle(), QStringLiteral("a.wav"));
        QCOMPARE(second->windowTitle(), QStringLiteral("b.wav"));
        // A closed window ends, and its sound with it; the other plays on.
        first->close();
        QTRY_VERIFY(one.isNull());
        QVERIFY(!two.isNull());
        second->close();
        QTRY_VERIFY(two.isNull());
    }

    void tonesHeardWhole_data() { SoundRows::ToneLengths(); }

    void tonesHeardWhole()
    {
        QFETCH(int, ms);
        const QString path = Tone(QStringLiteral("tone%1.wav").arg(ms), Form::Pcm16, {ms});
        const AudioRecorder::Heard heard = PlayInWindow(path);
        qInfo("sound window: %.0f of %d ms heard at 1 kHz", heard.ms, ms);
        QVERIFY2(heard.ms >= 0.95 * ms, heard.Text().constData());
        QVERIFY2(heard.ms <= ms + 5, "the tone was heard more than once");
    }

    void replaysHeardWhole()
    {
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *sound = new SoundPlayer(Tone(QStringLiteral("again.wav"), Form::Pcm16, {1000}));
        win.DoSound(sound, QStringLiteral("again.wav"));
        ReplayCheck::Check(
            *mRecorder, Button(&win), win.Timer1(), 1000, 8,
            [&] { QTest::mouseClick(Button(&win), Qt::LeftButton); },
            [sound] { return sound->ClockUs(); }, sound->DurationUs());
    }

    void formsHeardWhole_data() { SoundRows::Forms(false); }

    void formsHeardWhole()
    {
        QFETCH(Form, form);
        QFETCH(int, rate);
        const QString path
            = Tone(QStringLiteral("%1.wav").arg(QTest::currentDataTag()), form, {300, 1000, rate});
        const AudioRecorder::Heard heard = PlayInWindow(path);
        QVERIFY2(heard.ms >= 0.95 * 300, heard.Text().constData());
    }

    void busyWindowThreadCutsNoHole_data() { StallCheck::Rows(); }

    void busyWindowThreadCutsNoHole()
    {
        QFETCH(int, busyMs);
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *sound
            = new SoundPlayer(Tone(QStringLiteral("held.wav"), Form::Pcm16, {StallCheck::kToneMs}));
        win.DoSound(sound, QStringLiteral("held.wav"));
        // Stopped at once, then played from its button.
        QTest::mouseClick(Button(&win), Qt::LeftButton);
        StallCheck::Check(*mRecorder, Button(&win), win.Timer1(), busyMs,
            [&] { QTest::mouseClick(Button(&win), Qt::LeftButton); });
    }

    // A Play block naming a sound of minutes, double-clicked while another
    // window plays: the long sound is decoded while the window thread goes on.
    void longReadLeavesTheOtherSoundWhole()
    {
        const QString longPath = mDir.filePath(QStringLiteral("long.wav"));
        QVERIFY(ToneFiles::WriteLong(longPath, {0, 1000, 44100, 2}, kLongBytes));
        PlayWin first;
        first.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *tone = new SoundPlayer(Tone(QStringLiteral("first.wav"), Form::Pcm16, {3000}));
        const qint64 from = AudioRecorder::NowNs();
        first.DoSound(tone, QStringLiteral("first.wav"));
        QVERIFY(StallCheck::WaitUntilHeard(*mRecorder, from, 200));
        StallCheck::DecodeThreads decoding;
        decoding.Hold();
        auto *second = new PlayWin;
        QPointer<PlayWin> guard(second);
        auto *longSound = new SoundPlayer(longPath);
        QVERIFY2(longSound->IsOpen(), qPrintable(longSound->Problem()));
        second->DoSound(longSound, QStringLiteral("long.wav"));
        // While it is read, the window says so.
        QVERIFY(longSound->IsLoading());
        QCOMPARE(second->cursor().shape(), Qt::BusyCursor);
        QTRY_VERIFY2_WITH_TIMEOUT(
            second->NoteLB()->text().startsWith(QStringLiteral("Reading the sound: ")),
            qPrintable(second->NoteLB()->text()), ReplayCheck::kPatienceMs);
        QCOMPARE(Button(second)->text(), QStringLiteral("Stop"));
        QVERIFY(SaveScreenshot(second, QStringLiteral("PlayWin-reading.png")));
        decoding.Release();
        QTRY_VERIFY_WITH_TIMEOUT(!longSound->IsLoading(), ReplayCheck::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            Button(&first)->text(), QStringLiteral("Play"), ReplayCheck::kPatienceMs);
        QCOMPARE(second->cursor().shape(), Qt::ArrowCursor);
        QVERIFY2(second->NoteLB()->text().isEmpty(), qPrintable(second->NoteLB()->text()));
        QVERIFY(longSound->IsPlaying());
        second->close();
        QTRY_VERIFY(guard.isNull());
        const qint64 to = AudioRecorder::NowNs() + ReplayCheck::kTailMs * ReplayCheck::kMsNs;
        QVERIFY(mRecorder->WaitUntilRecorded(to));
        const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
        QCOMPARE(decoding.OnWindowThread(), 0);
        QVERIFY(decoding.Elsewhere() > 0);
        QVERIFY2(heard.runs == 1 && heard.ms >= 0.95 * 3000, heard.Text().constData());
    }

    // Closing the window while its sound is still read abandons the reading,
    // and nothing of the sound is heard afterwards.
    void closingAbandonsALongRead()
    {
        const QString longPath = mDir.filePath(QStringLiteral("longtone.wav"));
        QVERIFY(ToneFiles::WriteLong(longPath, {1000, 1000, 44100, 2}, kLongBytes));
        auto *win = new PlayWin;
        QPointer<PlayWin> guard(win);
        auto *sound = new SoundPlayer(longPath);
        const qint64 from = AudioRecorder::NowNs();
        win->DoSound(sound, QStringLiteral("longtone.wav"));
        QVERIFY(sound->IsLoading());
        win->close();
        QTRY_VERIFY(guard.isNull());
        QTRY_COMPARE_WITH_TIMEOUT(
            QThreadPool::globalInstance()->activeThreadCount(), 0, ReplayCheck::kPatienceMs);
        const qint64 to = AudioRecorder::NowNs() + 1000 * ReplayCheck::kMsNs;
        QVERIFY(mRecorder->WaitUntilRecorded(to));
        const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
        QCOMPARE(heard.ms + heard.otherMs, 0.0);
    }

    void buttonKeepsItsPlaceOnResize()
    {
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        win.show();
        QCOMPARE(Button(&win)->geometry(), QRect(59, 24, 80, 20));
        // Its size and row stay; it keeps to the middle of the window.
        win.resize(400, 300);
        QCOMPARE(Button(&win)->geometry(), QRect(160, 24, 80, 20));
        win.resize(10, 10);
        QCOMPARE(win.size(), QSize(88, 68));
        QCOMPARE(Button(&win)->geometry(), QRect(4, 24, 80, 20));
    }

    void noteAndButtonWholeAtAnySize_data()
    {
        using Phase = SoundOutput::Phase;
        QTest::addColumn<QSize>("size"); // as the user drags the window
        QTest::addColumn<Holds>("holds");
        QTest::addColumn<std::optional<Phase>>("output");
        QTest::addColumn<bool>("again"); // Play is pressed after the resize
        QTest::addColumn<QString>("note");
        const QString unreachable = QStringLiteral(
            "The audio server cannot be reached; once it runs again, restart the program to hear "
            "sounds.");
        const QString refused = QStringLiteral("The audio output refused the sound.");
        const auto longName = QStringLiteral("%1.wav").arg(QString(251, QLatin1Char('n')));
        const std::optional<Phase> none;
        QTest::newRow("narrowed to 110 px cut the note and the button")
            << QSize(110, 68) << Holds::Tone << std::optional(Phase::Unreachable) << false
            << unreachable;
        QTest::newRow("shortened to 70 px cut the note")
            << QSize(198, 70) << Holds::Tone << std::optional(Phase::Unreachable) << false
            << unreachable;
        QTest::newRow("narrowed, Play again did not grow the window")
            << QSize(110, 68) << Holds::Tone << std::optional(Phase::Refused) << true << refused;
        QTest::newRow("shortened, Play again did not grow the window")
            << QSize(198, 70) << Holds::Tone << std::optional(Phase::Unreachable) << true
            << unreachable;
        QTest::newRow("a 255-byte name, narrowed to 110 px") << QSize(110,
            68) << Holds::NothingLeft << none << false << "\"" + longName + "\" holds no samples.";
        QTest::newRow("a 255-byte name, dragged as small as it goes") << QSize(1,
            1) << Holds::NothingLeft << none << false << "\"" + longName + "\" holds no samples.";
        QTest::newRow("widened and lengthened")
            << QSize(500, 300) << Holds::Tone << std::optional(Phase::Unreachable) << true
            << unreachable;
        QTest::newRow("dragged as small as it goes, without a note")
            << QSize(1, 1) << Holds::Tone << none << false << QString();
    }

    // However the user drags the window, the note and the button under which
    // it stands are read whole, and the button stays in the middle.
    void noteAndButtonWholeAtAnySize()
    {
        QFETCH(QSize, size);
        QFETCH(Holds, holds);
        QFETCH(std::optional<SoundOutput::Phase>, output);
        QFETCH(bool, again);
        QFETCH(QString, note);
        const QString name = holds == Holds::NothingLeft
            ? QStringLiteral("%1.wav").arg(QString(251, QLatin1Char('n')))
            : QStringLiteral("a.wav");
        const QString path = mDir.filePath(name);
        QVERIFY(ToneFiles::Write(path, Form::Pcm16, {holds == Holds::Tone ? 3000 : 300}));
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        SoundPlayer *sound = OpenSound(path, holds);
        QVERIFY(sound && sound->IsOpen());
        SoundSeam::SetFailedStart(output);
        win.DoSound(sound, name);
        QLabel *line = win.NoteLB();
        QTRY_COMPARE_WITH_TIMEOUT(
            NoteCheck::Squeezed(line->text()), NoteCheck::Squeezed(note), ReplayCheck::kPatienceMs);
        win.resize(size);
        if (again) {
            if (sound->IsPlaying())
                QTest::mouseClick(Button(&win), Qt::LeftButton);
            QTest::mouseClick(Button(&win), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(NoteCheck::Squeezed(line->text()), NoteCheck::Squeezed(note),
                ReplayCheck::kPatienceMs);
        }
        // Never narrower than the user left it, nor than the button needs.
        QCOMPARE(win.width(), std::max(size.width(), 88));
        QVERIFY(win.height() >= size.height());
        const QString cut = NoteCheck::Cut(line, &win);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        const QRect button = Button(&win)->geometry();
        QVERIFY2(win.rect().contains(button),
            qPrintable(QStringLiteral("the button at %1,%2 (%3 wide) in a window %4 wide")
                           .arg(button.x())
                           .arg(button.y())
                           .arg(button.width())
                           .arg(win.width())));
        QCOMPARE(button.size(), QSize(80, 20));
        QVERIFY(QFontMetrics(Button(&win)->font()).horizontalAdvance(Button(&win)->text()) < 80);
        // Centred under the note: the same middle, the note below it.
        QVERIFY2(std::abs(2 * button.center().x() + 1 - win.width()) <= 1,
            qPrintable(QString::number(button.x())));
        QVERIFY(std::abs(button.center().x() - line->geometry().center().x()) <= 1);
        QVERIFY(line->geometry().top() > button.bottom());
        QVERIFY(SaveScreenshot(&win,
            QStringLiteral("PlayWin-size-%1.png")
                .arg(QString::fromUtf8(QTest::currentDataTag())
                         .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                             QStringLiteral("-")))));
    }
};

QTEST_MAIN(tst_PlayWin)
#include "tst_PlayWin.moc"
