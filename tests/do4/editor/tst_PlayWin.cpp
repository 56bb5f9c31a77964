#include "do4/editor/PlayWin.h"

#include "Screenshot.h"
#include "voice/VoiceSound.h"
#include "voice/VoiceTestKit.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class tst_PlayWin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;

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

private slots:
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
        QVERIFY(tick.wait(2000));
        QCOMPARE(Button(win)->text(), QStringLiteral("Stop"));
        win->close();
        QTRY_VERIFY(guard.isNull());
    }

    void playsStopsAndPlaysAgain()
    {
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *sound = new VoiceSound(Wav(QStringLiteral("001a.wav"), 150));
        QVERIFY(sound->IsOpen());
        win.DoSound(sound, QStringLiteral("001a.wav"));
        QCOMPARE(win.windowTitle(), QStringLiteral("001a.wav"));
        QVERIFY(win.isVisible());
        QCOMPARE(win.Sound(), sound);
        QVERIFY(SaveScreenshot(&win, QStringLiteral("PlayWin.png")));
        // A short tone ends (or, with no audio output, never starts): "Play".
        QTRY_COMPARE_WITH_TIMEOUT(Button(&win)->text(), QStringLiteral("Play"), 3000);
        QTest::mouseClick(Button(&win), Qt::LeftButton);
        if (VoiceSound::HasAudioOutput())
            QTRY_COMPARE(Button(&win)->text(), QStringLiteral("Stop"));
        // "Stop" stops whatever plays; the caption follows at the next tick.
        Button(&win)->setText(QStringLiteral("STOP"));
        QTest::mouseClick(Button(&win), Qt::LeftButton);
        QVERIFY(!sound->IsPlaying());
        QTRY_COMPARE(Button(&win)->text(), QStringLiteral("Play"));
    }

    void eachWindowOwnsItsSound()
    {
        auto *first = new PlayWin;
        auto *second = new PlayWin;
        QPointer<VoiceSound> one = new VoiceSound(Wav(QStringLiteral("a.wav"), 100));
        QPointer<VoiceSound> two = new VoiceSound(Wav(QStringLiteral("b.wav"), 100));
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

    void buttonKeepsItsPlaceOnResize()
    {
        PlayWin win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        win.show();
        QCOMPARE(Button(&win)->geometry(), QRect(59, 24, 80, 20));
        win.resize(400, 300);
        QCOMPARE(Button(&win)->geometry(), QRect(59, 24, 80, 20));
        win.resize(10, 10);
        QVERIFY(win.width() >= 64 && win.height() >= 64);
    }
};

QTEST_MAIN(tst_PlayWin)
#include "tst_PlayWin.moc"
