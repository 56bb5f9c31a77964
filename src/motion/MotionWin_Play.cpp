#include "motion/MotionWin.h"

#include "link/ServoWin.h"
#include "shell/MessageText.h"
#include "voice/SoundPlayer.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

// A step's line is scrolled to this many lines below the top of the script.
constexpr int kLinesAboveStep = 5;
constexpr qint64 kNsPerMs = 1000000;
// A timer fires late, never early: armed this much before a step falls due,
// its tick waits out the rest, so the step leaves on time.
constexpr int kEarlyMs = 1;
constexpr int kFullVolume = 100;

} // namespace

MotionScript::ParseResult MotionWin::ParseOpening(const QString &script, OpenedSounds &opened)
{
    return MotionScript::Parse(script, [&opened](const QString &path) {
        auto at = std::find_if(opened.cbegin(), opened.cend(),
            [&path](const OpenedSounds::value_type &sound) { return sound.first == path; });
        if (at == opened.cend()) {
            opened.append({path, std::make_shared<SoundFile::Reader>(path)});
            at = std::prev(opened.cend());
        }
        if (at->second->Problem().isEmpty())
            return QString();
        SoundFile::Pcm refused;
        refused.problem = at->second->Problem();
        return SoundFile::CheckLoaded(path, refused);
    });
}

bool MotionWin::HasSamples(const OpenedSounds &opened)
{
    return std::any_of(opened.cbegin(), opened.cend(),
        [](const OpenedSounds::value_type &sound) { return sound.second->Problem().isEmpty(); });
}

MotionWin::DecodedSounds MotionWin::DecodeSounds(
    const OpenedSounds &opened, const SoundFile::Reader::GoOn &goOn)
{
    DecodedSounds decoded;
    for (const auto &[path, reader] : opened) {
        SoundFile::Pcm pcm;
        if (reader->Problem().isEmpty())
            pcm = reader->Decode(goOn);
        else
            pcm.problem = reader->Problem();
        const bool ok = pcm.ok();
        decoded.insert(path, std::move(pcm));
        // The parse stops at the first sound refused: those after it are never played.
        if (!ok)
            break;
    }
    return decoded;
}

MotionScript::ParseResult MotionWin::ParseDecoded(
    const QString &script, const DecodedSounds &decoded)
{
    return MotionScript::Parse(script, [&decoded](const QString &path) {
        const auto at = decoded.constFind(path);
        if (at != decoded.constEnd())
            return SoundFile::CheckLoaded(path, *at);
        SoundFile::Pcm unread;
        unread.problem = QStringLiteral("was not read");
        return SoundFile::CheckLoaded(path, unread);
    });
}

bool MotionWin::TakeScript(const MotionScript::ParseResult &result, const DecodedSounds &decoded)
{
    mStepper.Load(result.steps);
    PrepareSounds(result.steps, decoded);
    if (!result.ok()) {
        TellScriptError(result);
        return false;
    }
    return true;
}

void MotionWin::TellScriptError(const MotionScript::ParseResult &result)
{
    const QTextBlock failing = mEditField->document()->findBlockByNumber(result.errorLine - 1);
    ShowLine(result.errorLine, failing.isValid() ? failing.length() - 1 : 0);
    ShowNote(QStringLiteral("ScriptError"), result.error);
}

bool MotionWin::IsPlaying() const
{
    return (mSoundRead && mSoundUse == SoundUse::Run) || mTimer1->isActive() || mTimer2->isActive();
}

bool MotionWin::LineNeeded(const QList<MotionScript::Step> &steps) const
{
    for (const MotionScript::Step &step : steps) {
        if (!step.packet.isEmpty())
            return true;
    }
    return false;
}

void MotionWin::StartPB_Action()
{
    EndPlayback();
    const QString script = ScriptText();
    OpenedSounds opened;
    const MotionScript::ParseResult result = ParseOpening(script, opened);
    // A sound of minutes takes a while to decode: the window goes on meanwhile.
    if (HasSamples(opened)) {
        ReadSounds(script, opened, SoundUse::Run);
        return;
    }
    if (TakeScript(result, {}) && !mStepper.IsEmpty())
        BeginRun();
}

void MotionWin::ReadSounds(const QString &script, const OpenedSounds &opened, SoundUse use)
{
    mReadScript = script;
    mSoundUse = use;
    auto promise = std::make_shared<QPromise<DecodedSounds>>();
    mSoundRead = new QFutureWatcher<DecodedSounds>(this);
    connect(mSoundRead, &QFutureWatcherBase::finished, this, &MotionWin::SoundsRead);
    mSoundRead->setFuture(promise->future());
    setCursor(Qt::BusyCursor);
    // Stop abandons the start while the sounds are read.
    if (use == SoundUse::Run)
        mStopPB->setEnabled(true);
    // An abandoned start cancels the future, and the decoding stops at its next chunk.
    QThreadPool::globalInstance()->start([opened, promise] {
        promise->start();
        DecodedSounds decoded
            = DecodeSounds(opened, [&promise](int) { return !promise->isCanceled(); });
        promise->addResult(std::move(decoded));
        promise->finish();
    });
}

void MotionWin::SoundsRead()
{
    // Qt may report a finished future twice, and the export's folder dialog
    // runs an event loop that would hand the second report over here.
    if (!mSoundRead)
        return;
    QFutureWatcher<DecodedSounds> *read = std::exchange(mSoundRead, nullptr);
    disconnect(read, nullptr, this, nullptr);
    read->deleteLater();
    unsetCursor();
    DecodedSounds decoded
        = read->future().resultCount() > 0 ? read->future().takeResult() : DecodedSounds {};
    const QString script = std::exchange(mReadScript, QString());
    if (mSoundUse == SoundUse::Export) {
        const MotionScript::ParseResult result = ParseDecoded(script, decoded);
        // The export only checks the samples: they go before the folder is asked for.
        decoded.clear();
        ExportScript(result);
        return;
    }
    // Whatever keeps the run from starting leaves nothing to stop.
    if (!TakeScript(ParseDecoded(script, decoded), decoded) || mStepper.IsEmpty() || !BeginRun())
        mStopPB->setEnabled(false);
}

void MotionWin::AbandonSoundRead()
{
    if (!mSoundRead)
        return;
    QFutureWatcher<DecodedSounds> *read = std::exchange(mSoundRead, nullptr);
    disconnect(read, nullptr, this, nullptr);
    read->cancel();
    read->deleteLater();
    mReadScript.clear();
    unsetCursor();
}

bool MotionWin::BeginRun()
{
    if (LineNeeded(mStepper.Steps())) {
        // The whole run holds the line: no read-back or other window's packet
        // can come between its steps.
        ServoWin *link = ServoWin::IfOpen();
        const LineArbiter::Grant grant = link && link->IsConnected()
            ? link->Line()->Hold(QStringLiteral("the motion playback"))
            : LineArbiter::Grant {0, LineArbiter::NotConnectedText()};
        if (!grant) {
            ShowNote(QStringLiteral("LineRefused"),
                QStringLiteral("The script cannot be played: %1").arg(grant.reason));
            return false;
        }
        mTicket = grant.ticket;
        // A line lost mid-run (a stalled or vanished device) ends the run at
        // once, whatever delay the current step still has to run.
        mLineLost = connect(link->Line(), &LineArbiter::LineLost, this, [this](const QString &why) {
            mTicket = 0; // the hold went with the line
            EndPlayback();
            ShowNote(QStringLiteral("LineLost"),
                QStringLiteral("The playback has stopped: %1").arg(why));
        });
    }
    mStopPB->setEnabled(true);
    mWireMark = 0;
    // Whether the script outruns the line is known from its steps and the
    // line's rate, however late or early the timers fire.
    const ServoWin *link = ServoWin::IfOpen();
    mLateLine = mTicket != 0 && link
        ? MotionScript::FirstLineAheadOfTheWire(mStepper.Steps(), link->Line()->BaudRate())
        : 0;
    mClock.start();
    mStepper.Begin();
    mTimer1->start(MotionStepper::kStartDelayMs);
    return true;
}

void MotionWin::Timer1_Action()
{
    ArmStepTimer(mTimer2, mStepper.NextDueMs() * kNsPerMs);
}

void MotionWin::ArmStepTimer(QTimer *timer, qint64 targetNs)
{
    const qint64 waitMs = (targetNs - mClock.nsecsElapsed()) / kNsPerMs;
    timer->start(int(std::clamp<qint64>(waitMs - kEarlyMs, 0, MotionScript::kMaxPlayMs)));
}

void MotionWin::WaitUntil(qint64 targetNs) const
{
    const qint64 longestNs = 2 * kEarlyMs * kNsPerMs;
    for (qint64 left = targetNs - mClock.nsecsElapsed(); left > 0 && left <= longestNs;
         left = targetNs - mClock.nsecsElapsed()) { }
}

qint64 MotionWin::WireFreeNs() const
{
    ServoWin *link = ServoWin::IfOpen();
    if (mWireMark == 0 || !link)
        return 0;
    const qint64 leftNs = link->Line()->WireLeftNs(mWireMark);
    return leftNs > 0 ? mClock.nsecsElapsed() + leftNs : 0;
}

void MotionWin::NoteLate(int line)
{
    const ServoWin *link = ServoWin::IfOpen();
    // Not modal: Stop must stay within reach while the run goes on.
    auto *box = new QMessageBox(QMessageBox::Information, windowTitle(),
        QStringLiteral("The script's steps follow one another faster than the line at %1 bit/s "
                       "carries their packets, so from line %2 on the playback runs late. Every "
                       "step is still sent, in order, each after the one before it has left.")
            .arg(link ? link->Line()->BaudRate() : 0)
            .arg(line),
        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("LineTooSlow"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void MotionWin::Timer2_Action()
{
    // A step goes when it is due and the packet before it has left for the
    // wire: a line slower than the script delays the steps, never piles them
    // up behind one another, and the run ends once its last packet is out.
    const qint64 dueNs = mStepper.NextDueMs() * kNsPerMs;
    const qint64 wireNs = WireFreeNs();
    const qint64 startNs = std::max(dueNs, wireNs);
    if (startNs - mClock.nsecsElapsed() > 2 * kEarlyMs * kNsPerMs) {
        ArmStepTimer(mTimer2, startNs);
        return;
    }
    WaitUntil(startNs);
    // The step is dated when it really goes: a tick that came late (a busy
    // event loop, a timer re-armed for the free line) must not leave the
    // step's delay running from a moment already past, or the next step
    // would come early.
    const qint64 goesNs = std::max(startNs, mClock.nsecsElapsed());
    const std::optional<MotionScript::Step> step = mStepper.TakeStep(goesNs / kNsPerMs);
    if (!step) {
        EndPlayback();
        return;
    }
    // The packet leaves first: neither the note nor the line's highlight may
    // come between the moment the step is dated and its send.
    const bool held = mTicket != 0;
    const LineArbiter::Outcome sent = SendStep(*step);
    // A device lost in the very send has ended the run already.
    if (held && mTicket == 0)
        return;
    if (!sent) {
        EndPlayback();
        ShowLine(step->line, step->length);
        ShowNote(QStringLiteral("SendFailed"),
            QStringLiteral("Line %1 could not be sent, so the playback has stopped: %2")
                .arg(step->line)
                .arg(sent.reason));
        return;
    }
    if (sent.wireMark > 0)
        mWireMark = sent.wireMark;
    if (step->line == mLateLine)
        NoteLate(step->line);
    ArmStepTimer(mTimer2, mStepper.NextDueMs() * kNsPerMs);
    // The line's highlight waits for the event loop, so it never holds up a send.
    QMetaObject::invokeMethod(
        this,
        [this, line = step->line, length = step->length] {
            ShowLine(line, length);
            emit StepSent(line);
        },
        Qt::QueuedConnection);
}

void MotionWin::StopPB_Action()
{
    mStopPB->setEnabled(false);
    EndPlayback();
    mStepper.Clear();
}

void MotionWin::EndPlayback()
{
    AbandonSoundRead();
    // Execute and a new export stop an export still writing the card.
    AbandonExportWrite();
    mTimer1->stop();
    mTimer2->stop();
    disconnect(mLineLost);
    if (mTicket != 0) {
        if (ServoWin *link = ServoWin::IfOpen())
            link->Line()->Release(mTicket);
        mTicket = 0;
    }
}

LineArbiter::Outcome MotionWin::SendStep(const MotionScript::Step &step)
{
    if (step.command == MotionScript::Command::Play) {
        PlaySound(mSoundsTaken++);
        return {};
    }
    if (step.packet.isEmpty())
        return {};
    ServoWin *link = ServoWin::IfOpen();
    if (!link)
        return {false, LineArbiter::NotConnectedText()};
    return link->Line()->Send(step.packet, mTicket);
}

void MotionWin::PrepareSounds(const QList<MotionScript::Step> &steps, const DecodedSounds &decoded)
{
    mToldNoSound = false;
    // Sounds still playing from an earlier run play on.
    QList<std::shared_ptr<SoundPlayer>> playing;
    for (const auto &sound : std::as_const(mSound)) {
        if (sound->IsPlaying())
            playing.append(sound);
    }
    mSound = playing;
    mSoundsTaken = playing.size();
    for (const MotionScript::Step &step : steps) {
        if (step.command != MotionScript::Command::Play)
            continue;
        const auto at = decoded.constFind(step.soundFile);
        mSound.append(at == decoded.constEnd()
                ? std::make_shared<SoundPlayer>(step.soundFile)
                : std::make_shared<SoundPlayer>(step.soundFile, *at));
        // The audio output takes a sound on its own thread, so it may refuse
        // one after the play has begun.
        SoundPlayer *sound = mSound.last().get();
        connect(sound, &SoundPlayer::StateChanged, this, [this, sound] {
            if (!sound->IsPlaying() && !sound->Problem().isEmpty())
                TellNoSound(sound->Problem());
        });
    }
}

void MotionWin::PlaySound(qsizetype index)
{
    if (index < 0 || index >= mSound.size() || mSound[index]->Play(kFullVolume))
        return;
    TellNoSound(mSound[index]->Problem());
}

void MotionWin::TellNoSound(const QString &problem)
{
    if (mToldNoSound)
        return;
    // Once a run: every later PLAY line would only say it again. Not modal,
    // since the moves go on and Stop must stay within reach.
    mToldNoSound = true;
    auto *box = new QMessageBox(QMessageBox::Information, windowTitle(),
        QStringLiteral("The script's sounds are not heard. %1").arg(problem), QMessageBox::Ok,
        this);
    box->setObjectName(QStringLiteral("SoundNotHeard"));
    MessageText::Fit(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void MotionWin::ShowLine(int line, int length)
{
    QTextDocument *doc = mEditField->document();
    const QTextBlock block = doc->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    // The text may have been edited since it was read: stay inside the line.
    const int chars = std::clamp(length, 0, block.length() - 1);
    // Only highlighted, never selected: the line is shown in this window, but
    // Write Pose is clicked in the pose window, and a line it replaced there
    // unseen would be lost once the row is left. The cursor waits at the
    // line's start, so what is written there goes in before the line, whole.
    mEditField->setTextCursor(QTextCursor(block));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + chars, QTextCursor::KeepAnchor);
    QTextEdit::ExtraSelection highlight;
    highlight.cursor = cursor;
    highlight.format.setBackground(
        mEditField->palette().color(QPalette::Active, QPalette::Highlight));
    highlight.format.setForeground(
        mEditField->palette().color(QPalette::Active, QPalette::HighlightedText));
    mEditField->setExtraSelections({highlight});
    const QTextBlock top = doc->findBlockByNumber(std::max(0, line - 1 - kLinesAboveStep));
    mEditField->verticalScrollBar()->setValue(top.firstLineNumber());
}
