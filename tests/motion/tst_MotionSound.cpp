#include "motion/MotionTestKit.h"

#include "support/AudioRecorder.h"
#include "support/AudioServer.h"
#include "support/SoundRows.h"
#include "support/ToneFiles.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using namespace MotionTestKit;
using ToneFiles::Form;

namespace {

constexpr qint64 kMsNs = 1000000;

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
        if (!QTest::qWaitFor([this] { return !mWin->IsPlaying(); }, ms + 10000))
            return {};
        // The run ends as the sound does, give or take the output's start.
        const qint64 to = AudioRecorder::NowNs() + 500 * kMsNs;
        mRecorder->WaitUntilRecorded(to);
        return mRecorder->HeardBetween(from, to, 1000);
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
