#include "voice/RecWrdPlyWin.h"

#include "app/App.h"
#include "do4/editor/PlayWin.h"
#include "motion/MotionTestKit.h"
#include "shell/MessageText.h"
#include "support/AudioRecorder.h"
#include "support/AudioServer.h"
#include "support/RunUntil.h"
#include "support/ToneFiles.h"
#include "voice/SoundPlayer.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr qint64 kMsNs = 1000000;
// Waits for what the code controls, never for how soon the event loop runs.
constexpr int kPatienceMs = 60000;
// Recorded past the last play before it is measured.
constexpr qint64 kTailMs = 500;
constexpr int kToneMs = 100;
// How long after a sound's end it is played again: across the time an output
// is kept past its sound's end (SoundPlayer::kLingerMs), more finely around
// the moment it goes.
const QList<int> kReplayAfterMs = {0, 150, 250, 270, 280, 290, 300, 310, 320, 350, 450, 600};

// One window's way to play its sound again, and to tell that it plays.
struct Replayer
{
    QString name;
    // Clicks the window's control that plays the sound.
    std::function<void()> click;
    // The control offers to play (its caption has come back to "Play").
    std::function<bool()> ready;
    // The sound, or the run it belongs to, is under way.
    std::function<bool()> playing;
    // What the window says about its sound; empty while all is well.
    std::function<QString()> problem;
};

} // namespace

// Every window that plays a sound, played again again and again at times
// around the moment its last play's output goes, clicking its real controls,
// on a private audio server whose output is recorded: no play is lost, none
// is heard twice, and nothing is deleted under a call into it.
class tst_SoundReplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void voicePlayer();
    void soundWindow();
    void motionExecute();

private:
    // Plays once, then again at each time of kReplayAfterMs after the end;
    // checks that every play was heard whole and once.
    void Sweep(const Replayer &replayer);

    AudioServer mServer;
    std::unique_ptr<AudioRecorder> mRecorder;
    QTemporaryDir mDocuments;
    QTemporaryDir mCard;
    QString mTone;
};

void tst_SoundReplay::initTestCase()
{
    // Before anything opens an audio device.
    QVERIFY2(mServer.Start(), qPrintable(mServer.Error()));
    mRecorder = std::make_unique<AudioRecorder>(mServer);
    QVERIFY2(mRecorder->Start(), qPrintable(mRecorder->Error()));
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(mDocuments.isValid());
    QVERIFY(mCard.isValid());
    MotionTestKit::UseDocuments(mDocuments.path());
    App::Get(); // the Window menu's entries
    const QDir card(mCard.path());
    QVERIFY(card.mkpath("voice/Ninshiki"));
    mTone = card.filePath("voice/Ninshiki/NF23.wav");
    QVERIFY(ToneFiles::Write(mTone, ToneFiles::Form::Pcm16, {kToneMs}));
}

void tst_SoundReplay::cleanup()
{
    if (RecWrdPlyWin *w = RecWrdPlyWin::IfOpen())
        w->close();
    MotionTestKit::CloseMotionWindows();
    QTRY_VERIFY(!RecWrdPlyWin::IfOpen() && !MotionWin::IfOpen());
}

void tst_SoundReplay::Sweep(const Replayer &replayer)
{
    QTRY_VERIFY_WITH_TIMEOUT(replayer.ready(), kPatienceMs);
    const qint64 from = AudioRecorder::NowNs();
    replayer.click();
    for (const int afterMs : kReplayAfterMs) {
        const QByteArray which
            = replayer.name.toUtf8() + ", " + QByteArray::number(afterMs) + " ms after the end: ";
        QVERIFY2(RunUntil([&] { return !replayer.playing(); }, kPatienceMs), which);
        const qint64 endNs = AudioRecorder::NowNs();
        QVERIFY2(replayer.problem().isEmpty(), qPrintable(which + replayer.problem()));
        // A click before the caption is back at "Play" would stop, not play:
        // at the given time, or as soon after it as the window offers to play.
        QVERIFY2(RunUntil(
                     [&] {
                         return AudioRecorder::NowNs() >= endNs + afterMs * kMsNs
                             && replayer.ready();
                     },
                     kPatienceMs),
            which);
        replayer.click();
        QVERIFY2(replayer.playing(), which);
    }
    QVERIFY(RunUntil([&] { return !replayer.playing(); }, kPatienceMs));
    QVERIFY2(replayer.problem().isEmpty(), qPrintable(replayer.problem()));
    const qint64 to = AudioRecorder::NowNs() + kTailMs * kMsNs;
    QVERIFY(mRecorder->WaitUntilRecorded(to));
    const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
    const qsizetype plays = kReplayAfterMs.size() + 1;
    qInfo("%s: %.0f ms of %lld plays of %d ms heard", qPrintable(replayer.name), heard.ms, plays,
        kToneMs);
    QVERIFY2(heard.ms >= 0.95 * kToneMs * plays, heard.Text().constData());
    QVERIFY2(heard.ms <= (kToneMs + 5) * plays, heard.Text().constData());
}

void tst_SoundReplay::voicePlayer()
{
    Common::G().HartFolder = mCard.path();
    RecWrdPlyWin *win = RecWrdPlyWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    QListWidget *list = win->wlb();
    QListWidgetItem *row = nullptr;
    for (int i = 0; i < list->count() && !row; ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == QStringLiteral("NF23.wav"))
            row = list->item(i);
    }
    QVERIFY(row);
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    QVERIFY(win->Sound());
    QTRY_VERIFY_WITH_TIMEOUT(win->PlayBB()->isEnabled(), kPatienceMs);
    Sweep({QStringLiteral("voice player"),
        [win] { QTest::mouseClick(win->PlayBB(), Qt::LeftButton); },
        [win] { return win->PlayBB()->text() == QStringLiteral("Play"); },
        [win] { return win->Sound()->IsPlaying(); }, [win] { return win->NoteLB()->text(); }});
}

void tst_SoundReplay::soundWindow()
{
    QPointer<PlayWin> win = new PlayWin;
    auto *sound = new SoundPlayer(mTone);
    QVERIFY2(sound->IsOpen(), qPrintable(sound->Problem()));
    // The window plays its sound as it opens, as when a Play block is double-clicked.
    win->DoSound(sound, QStringLiteral("NF23.wav"));
    QVERIFY(QTest::qWaitForWindowExposed(win));
    QTRY_VERIFY_WITH_TIMEOUT(!sound->IsPlaying(), kPatienceMs);
    Sweep({QStringLiteral("sound window"),
        [win] { QTest::mouseClick(win->PushButton1(), Qt::LeftButton); },
        [win] { return win->PushButton1()->text() == QStringLiteral("Play"); },
        [sound] { return sound->IsPlaying(); }, [win] { return win->NoteLB()->text(); }});
    // Closing the window ends its sound as its output lingers.
    win->close();
    QTRY_VERIFY(win.isNull());
}

void tst_SoundReplay::motionExecute()
{
    MotionWin *win = MotionWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    // The run outlasts its sound, so a play is never cut short by the next
    // one; its end stands in for the sound's, since the window shows no
    // other. Each Execute lets go of the sounds of the run before that have ended.
    MotionTestKit::TypeScript(win, QStringLiteral("PLAY(%1,%2)").arg(mTone).arg(3 * kToneMs));
    Sweep({QStringLiteral("motion Execute"),
        [win] { QTest::mouseClick(win->StartPB(), Qt::LeftButton); }, [] { return true; },
        [win] { return win->IsPlaying(); },
        [] {
            const QMessageBox *note = MotionTestKit::Note(QStringLiteral("SoundNotHeard"));
            return note ? MessageText::Whole(note) : QString();
        }});
}

QTEST_MAIN(tst_SoundReplay)
#include "tst_SoundReplay.moc"
