#include "voice/RecWrdPlyWin.h"

#include "NoteCheck.h"
#include "Screenshot.h"
#include "VoiceTestKit.h"
#include "app/App.h"
#include "app/TestFiles.h"
#include "common/Common.h"
#include "do4/editor/PlayWin.h"
#include "motion/MotionTestKit.h"
#include "support/AudioServer.h"
#include "support/StallCheck.h"
#include "voice/SoundPlayer.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Waits on a window's timer tick, which a busy machine may hold up.
constexpr int kPatienceMs = 60000;

// The sound notes the motion window shows.
QList<QMessageBox *> SoundNotes()
{
    QList<QMessageBox *> notes;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->objectName() == QStringLiteral("SoundNotHeard") && box->isVisible())
            notes.append(box);
    }
    return notes;
}

} // namespace

// A machine without any audio output: Play says so in the window that was
// asked to play, and nothing claims to be playing.
class tst_NoAudioOutput : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        // Before anything opens an audio device.
        AudioServer::PointAtNoServer(mDir.path());
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setQuitOnLastWindowClosed(false);
        Common::ResetGlobals();
        Common::OverrideDocumentsFolder(mDir.filePath("documents"));
        App::Get();
        QVERIFY(!SoundPlayer::HasAudioOutput());
    }

    void voicePlayerSaysSo()
    {
        WriteTestFile(mDir, "card/voice/Ninshiki/NF23.wav", VoiceTestKit::ToneWav(1000));
        Common::G().HartFolder = mDir.filePath("card");
        RecWrdPlyWin *win = RecWrdPlyWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QListWidget *list = win->wlb();
        QListWidgetItem *row = nullptr;
        for (int i = 0; i < list->count() && !row; ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == "NF23.wav")
                row = list->item(i);
        QVERIFY(row);
        // Play is offered while the sound is still read, and the note line
        // says how far the reading is: no note yet of the missing output.
        StallCheck::DecodeThreads decoding;
        decoding.Hold();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
        QTRY_VERIFY_WITH_TIMEOUT(win->PlayBB()->isEnabled(), kPatienceMs);
        QTRY_VERIFY2_WITH_TIMEOUT(
            win->NoteLB()->text().startsWith(QStringLiteral("Reading the sound: ")),
            qPrintable(win->NoteLB()->text()), kPatienceMs);
        decoding.Release();
        QTRY_VERIFY_WITH_TIMEOUT(!win->Sound()->IsLoading(), kPatienceMs);
        QVERIFY2(win->NoteLB()->text().isEmpty(), qPrintable(win->NoteLB()->text()));
        QTest::mouseClick(win->PlayBB(), Qt::LeftButton);
        QCOMPARE(win->NoteLB()->text(), SoundPlayer::NoOutputText());
        QVERIFY(win->NoteLB()->isVisible());
        QVERIFY2(NoteCheck::Cut(win->NoteLB(), win).isEmpty(),
            qPrintable(NoteCheck::Cut(win->NoteLB(), win)));
        QVERIFY(SaveScreenshot(win, QStringLiteral("RecWrdPlyWin-no-audio.png")));
        QVERIFY(!win->Sound()->IsPlaying());
        QSignalSpy tick(win->PlayTimer(), &QTimer::timeout);
        QVERIFY(tick.wait(kPatienceMs));
        QCOMPARE(win->PlayBB()->text(), QStringLiteral("Play"));
        win->close();
    }

    void soundWindowSaysSo()
    {
        const QString path = WriteTestFile(mDir, "a.wav", VoiceTestKit::ToneWav(1000));
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *sound = new SoundPlayer(path);
        QVERIFY(sound->IsOpen());
        win.DoSound(sound, QStringLiteral("a.wav"));
        QCOMPARE(win.NoteLB()->text(), SoundPlayer::NoOutputText());
        QVERIFY(win.NoteLB()->isVisible());
        QVERIFY2(NoteCheck::Cut(win.NoteLB(), &win).isEmpty(),
            qPrintable(NoteCheck::Cut(win.NoteLB(), &win)));
        QVERIFY(SaveScreenshot(&win, QStringLiteral("PlayWin-no-audio.png")));
        QVERIFY(!sound->IsPlaying());
        // Nothing plays, and the caption says so at once, before any tick:
        // a click at once asks again, and is told again.
        QCOMPARE(win.PushButton1()->text(), QStringLiteral("Play"));
        win.NoteLB()->clear();
        QTest::mouseClick(win.PushButton1(), Qt::LeftButton);
        QCOMPARE(win.NoteLB()->text(), SoundPlayer::NoOutputText());
        QCOMPARE(win.PushButton1()->text(), QStringLiteral("Play"));
    }

    void motionWindowSaysSoOncePerRun()
    {
        const QString path = WriteTestFile(mDir, "m.wav", VoiceTestKit::ToneWav(100));
        MotionWin *win = MotionWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        MotionTestKit::TypeScript(
            win, QStringLiteral("PLAY(%1,50)\nPLAY(%1,50)\nPLAY(%1,50)").arg(path));
        for (int run = 1; run <= 2; ++run) {
            QTest::mouseClick(win->StartPB(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!win->IsPlaying(), kPatienceMs);
            // Three PLAY lines, one note: the run goes on without its sounds.
            const QList<QMessageBox *> notes = SoundNotes();
            QCOMPARE(notes.size(), 1);
            QCOMPARE(notes.first()->text(),
                QStringLiteral("The script's sounds are not heard. There is no audio output."));
            QVERIFY(!notes.first()->isModal());
            QVERIFY(SaveScreenshot(notes.first(), QStringLiteral("MotionWin-no-audio.png")));
            // The next run says it again.
            notes.first()->close();
            QTRY_VERIFY(SoundNotes().isEmpty());
        }
        MotionTestKit::CloseMotionWindows();
    }
};

QTEST_MAIN(tst_NoAudioOutput)
#include "tst_NoAudioOutput.moc"
