/*
 * Plays one WAV file by decoding its samples on the global thread pool and giving each play a
 * fresh SoundOutput on the sound thread. The constructor reads the header at once, then hands a
 * shared Reader and QPromise to a pool task whose result Loaded() takes on the window thread. A
 * Play() asked for meanwhile only sets mPlayWhenLoaded, and Loaded() starts the output. Each
 * output reports through queued PhaseChanged signals tagged with a play number, which Release()
 * moves on so late news from a disposed output is dropped. IsPlaying() and Release() read the
 * output's clock directly, under its mutex.
 */
#include "voice/SoundPlayer.h"

#include "voice/SoundOutput.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <memory>

SoundPlayer::SoundPlayer(const QString &path, QObject *parent)
    : QObject(parent)
    , mPath(path)
{
    // Shared with the pool task, so the reader and its open file outlive the player while a
    // decoding is still running.
    auto reader = std::make_shared<SoundFile::Reader>(path);
    if (!reader->Problem().isEmpty()) {
        SetFileProblem(reader->Problem());
        return;
    }
    mOpen = true;
    mLoading = true;
    mHeaderUs = reader->DurationUs();
    // Shared as well: the task's copy reports the result, while mLoad watches its future.
    auto promise = std::make_shared<QPromise<SoundFile::Pcm>>();
    connect(&mLoad, &QFutureWatcherBase::finished, this, &SoundPlayer::Loaded);
    mLoad.setFuture(promise->future());
    // Closing the window (destroying the player) cancels the future, and the
    // decoding stops at its next chunk.
    QThreadPool::globalInstance()->start([reader, promise] {
        promise->start();
        promise->setProgressRange(0, 100);
        // Returns false once the destructor's mLoad.cancel() has marked the future canceled, so
        // Decode stops at its next chunk.
        SoundFile::Pcm pcm = reader->Decode([&promise](int percent) {
            promise->setProgressValue(percent);
            return !promise->isCanceled();
        });
        promise->addResult(std::move(pcm));
        promise->finish();
    });
}

SoundPlayer::SoundPlayer(const QString &path, const SoundFile::Pcm &pcm, QObject *parent)
    : QObject(parent)
    , mPath(path)
    , mPcm(pcm)
    , mOpen(pcm.ok())
{
    if (!mOpen)
        SetFileProblem(mPcm.problem);
}

SoundPlayer::~SoundPlayer()
{
    mLoad.cancel();
    Release();
}

void SoundPlayer::SetFileProblem(const QString &clause)
{
    mOpen = false;
    mProblem = QStringLiteral("\"%1\" %2.").arg(QFileInfo(mPath).fileName(), clause);
}

int SoundPlayer::LoadPercent() const
{
    return mLoading ? std::clamp(mLoad.progressValue(), 0, 100) : 100;
}

QString SoundPlayer::LoadingText() const
{
    return QStringLiteral("Reading the sound: %1 %").arg(LoadPercent());
}

qint64 SoundPlayer::DurationUs() const
{
    return mLoading ? mHeaderUs : mPcm.DurationUs();
}

void SoundPlayer::Loaded()
{
    if (!mLoading)
        return;
    mLoading = false;
    // The resultCount check keeps takeResult from being called on a future that holds no result.
    SoundFile::Pcm pcm
        = mLoad.future().resultCount() > 0 ? mLoad.future().takeResult() : SoundFile::Pcm {};
    // Lets go of the finished future, so the watcher holds nothing of this decoding.
    mLoad.setFuture({});
    if (!pcm.ok()) {
        // A failure that names no reason still gets a clause for the sentence.
        SetFileProblem(pcm.problem.isEmpty() ? QStringLiteral("cannot be read") : pcm.problem);
        mPlayWhenLoaded = false;
        emit Decoded();
        emit StateChanged();
        return;
    }
    mPcm = std::move(pcm);
    // The play was reported started when it was asked for.
    if (mPlayWhenLoaded) {
        mPlayWhenLoaded = false;
        StartOutput();
    }
    emit Decoded();
}

bool SoundPlayer::Play(int volume)
{
    SetVolume(volume);
    // Disposes of any output under way first, so a replay always starts from the first sample on a
    // new output.
    Release();
    if (!IsOpen()) {
        emit StateChanged();
        return false;
    }
    if (!HasAudioOutput()) {
        mProblem = NoOutputText();
        emit StateChanged();
        return false;
    }
    mProblem.clear();
    mClockUs = 0;
    mEnded = false;
    if (mLoading)
        mPlayWhenLoaded = true;
    else
        StartOutput();
    emit StateChanged();
    return true;
}

void SoundPlayer::StartOutput()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    mOutput = new SoundOutput(device, mPcm, OutputVolume(mVolume));
    mOutput->moveToThread(SoundOutput::Thread());
    // Tags this play; for example, after play 3 is released mPlays is 4, so a PhaseChanged still
    // queued from play 3 returns at the first check of OutputChanged.
    const int play = ++mPlays;
    connect(
        mOutput, &SoundOutput::PhaseChanged, this, [this, play] { OutputChanged(play); },
        Qt::QueuedConnection);
    // Queued, so Start runs on the sound thread that the output was just moved to.
    QMetaObject::invokeMethod(mOutput, &SoundOutput::Start, Qt::QueuedConnection);
}

void SoundPlayer::OutputChanged(int play)
{
    if (play != mPlays || !mOutput)
        return;
    const SoundOutput::Reading reading = mOutput->Read();
    switch (reading.phase) {
    case SoundOutput::Phase::Starting:
    case SoundOutput::Phase::Playing:
        return;
    case SoundOutput::Phase::Ended:
        // The end is reported once; the output lingers until the next Release.
        if (mEnded)
            return;
        mEnded = true;
        mClockUs = reading.clockUs;
        emit StateChanged();
        return;
    case SoundOutput::Phase::Refused:
        mProblem = QStringLiteral("The audio output refused the sound.");
        break;
    case SoundOutput::Phase::Unreachable:
        // Qt's audio output gives up on a server it has lost: one started
        // again is heard only by a new start of the program.
        mProblem = QStringLiteral("The audio server cannot be reached; once it runs again, "
                                  "restart the program to hear sounds.");
        break;
    case SoundOutput::Phase::Broken:
        mProblem = QStringLiteral("The audio output broke off the sound.");
        break;
    }
    // A failure during the linger after a reported end only records its problem, with no second
    // StateChanged.
    const bool reported = mEnded;
    Release();
    if (!reported)
        emit StateChanged();
}

void SoundPlayer::Stop()
{
    if (mPlayWhenLoaded) {
        mPlayWhenLoaded = false;
        emit StateChanged();
        return;
    }
    if (!mOutput)
        return;
    // After the end has been reported, only the lingering output goes.
    const bool wasPlaying = !mEnded;
    Release();
    if (wasPlaying)
        emit StateChanged();
}

void SoundPlayer::Release()
{
    mPlayWhenLoaded = false;
    if (!mOutput)
        return;
    // Where the sound stood when it ended or was stopped.
    mClockUs = mOutput->Read().clockUs;
    // Whatever it still reports belongs to a play that is over.
    ++mPlays;
    SoundOutput::Dispose(mOutput);
    mOutput = nullptr;
}

bool SoundPlayer::IsPlaying() const
{
    if (mPlayWhenLoaded)
        return true;
    if (!mOutput || mEnded)
        return false;
    // One reading, so the answer and the clock it was given from agree.
    const SoundOutput::Reading reading = mOutput->Read();
    mClockUs = reading.clockUs;
    switch (reading.phase) {
    case SoundOutput::Phase::Starting:
        return true;
    case SoundOutput::Phase::Playing:
        // A clock at or past the length counts as ended, even before the output has published
        // Ended.
        return reading.clockUs < DurationUs();
    default:
        return false;
    }
}

void SoundPlayer::SetVolume(int volume)
{
    mVolume = std::clamp(volume, 0, 100);
    if (!mOutput)
        return;
    // The level is captured by value and applied on the sound thread, where the output is fed.
    QMetaObject::invokeMethod(
        mOutput, [output = mOutput, level = OutputVolume(mVolume)] { output->SetVolume(level); },
        Qt::QueuedConnection);
}

float SoundPlayer::OutputVolume(int volume)
{
    return std::clamp(volume, 0, 100) / 100.0f;
}

bool SoundPlayer::HasAudioOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

QString SoundPlayer::NoOutputText()
{
    return QStringLiteral("There is no audio output.");
}
