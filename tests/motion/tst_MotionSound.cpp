#include "motion/MotionTestKit.h"

#include "support/AudioRecorder.h"
#include "support/AudioServer.h"
#include "support/SoundRows.h"
#include "support/ToneFiles.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

using namespace MotionTestKit;
using ToneFiles::Form;

namespace {

constexpr qint64 kMsNs = 1000000;
// Silence that tells a sound's end from a dropout of an output a busy machine starves.
constexpr int kQuietMs = 2000;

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

    void cleanup() { CloseMotionWindows(); }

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
        QVERIFY2(note->text().startsWith(QStringLiteral("Sound file is not found...")),
            qPrintable(note->text()));
        QVERIFY2(note->text().contains(problem), qPrintable(note->text()));
        QVERIFY(!mWin->IsPlaying());
        // Nothing is played.
        const qint64 to = AudioRecorder::NowNs() + 2000 * kMsNs;
        QVERIFY(mRecorder->WaitUntilRecorded(to));
        const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
        QCOMPARE(heard.ms + heard.otherMs, 0.0);
    }
};

QTEST_MAIN(tst_MotionSound)
#include "tst_MotionSound.moc"
