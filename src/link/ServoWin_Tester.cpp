// The tester board: the LED display, Up and Down, TEST/SET, Check ID, the
// rotation test and the ID-set sequence, one sequence at a time.
#include "link/ServoWin.h"

#include "common/Localize.h"
#include "link/PictureButton.h"
#include "link/ServoPacket.h"
#include "link/ServoWinNeighbours.h"
#include "link/ledcv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QUrl>

namespace {

// Sets both the LED's remembered state and what it shows, so On() and the lit picture agree after
// a number is displayed.
void Light(ledcv *led, bool on)
{
    led->SetOn(on);
    led->ShowLight(on);
}

} // namespace

// Shows the tens on mLedb and the units on mLeda: for 23, mLedb[2] and mLeda[3] light and every
// other units LED goes dark; for 7 neither mLedb[1] nor mLedb[2] lights.
void ServoWin::LEDONOFF(int n)
{
    // The board shows 0 to 29 only; any other number leaves it dark rather than
    // showing something that is not the ID.
    if (n < 0 || n > 29) {
        for (ledcv *led : mLeda)
            Light(led, false);
        for (ledcv *led : mLedb)
            Light(led, false);
        return;
    }
    Light(mLedb[1], n >= 10 && n <= 19);
    Light(mLedb[2], n >= 20);
    const int units = n % 10;
    for (int i = 0; i <= 9; ++i)
        Light(mLeda[i], i == units);
}

// With allOn every LED is lit at once; otherwise the lit and dark state toggles, at most once per
// kFlashTicks, however often it is called. Only ShowLight changes, so each LED's On() still holds
// the number last shown.
void ServoWin::LEDFlash(bool allOn)
{
    if (allOn) {
        mLEDAllON = true;
    } else {
        const int now = Ticks();
        if (now - mLastFlash < kFlashTicks)
            return;
        mLastFlash = now;
        mLEDAllON = !mLEDAllON;
    }
    for (int i = 1; i <= 9; ++i)
        mLeda[i]->ShowLight(mLEDAllON);
    mLedb[1]->ShowLight(mLEDAllON);
    mLedb[2]->ShowLight(mLEDAllON);
}

// Keeps mSid, the ID box and the board in step; callers use it to restore the displayed ID after a
// check or test.
void ServoWin::SetServoID(int n)
{
    mSid = n;
    mServoIdCB->setEditText(QString::number(n));
    LEDONOFF(n);
}

// Index 0 is Up. The stepped ID also becomes mStockID, the ID every later check, test or failed ID
// set falls back to showing: from 29 Up gives 1, from 1 Down gives 29.
void ServoWin::UpDwBtn_MouseDown(int index)
{
    mUpDwBtn[index]->ShowPicture(false);
    const int n = TesterSequencer::SteppedBoardId(
        ServoPacket::TypedNumber(mServoIdCB->currentText()), index == 0);
    mStockID = n;
    mServoIdCB->setEditText(QString::number(n));
    LEDONOFF(n);
    mUpDwBtn[index]->SetPressTaken(true);
}

void ServoWin::UpDwBtn_MouseUp(int index)
{
    mUpDwBtn[index]->SetBackdrop(ServoWinNeighbours::Picture(
        index == 0 ? QStringLiteral("upb.png") : QStringLiteral("dwb.png")));
}

// Ignored while any sequence runs. mMdTime starts the long-press clock that testBtn_MouseDrag
// compares against; mSetID is cleared so a press counts as short until held long enough.
void ServoWin::testBtn_MouseDown()
{
    if (!mSequencer.IsIdle())
        return;
    mTestBtn->ShowPicture(false);
    mSetID = false;
    mMdTime = Ticks();
    if (mConnected) {
        mTestBtn->SetPressTaken(true);
        return;
    }
    mTestBtn->ShowPicture(true);
    Refuse(LineArbiter::NotConnectedText());
}

// Once held past kLongPressTicks the press becomes an ID set, and the board flashes while the
// button stays down.
void ServoWin::testBtn_MouseDrag()
{
    if (Ticks() - mMdTime > kLongPressTicks) {
        mSetID = true;
        LEDFlash(false);
    }
}

// A short press runs the ID check, which is followed by the rotation test; a long press gives the
// typed ID to the one servo on the line.
void ServoWin::testBtn_MouseUp()
{
    mTestBtn->ShowPicture(true);
    if (!mSetID) {
        DoCheckID();
        return;
    }
    // The new ID is read when the button is released, so Up and Down pressed during the hold still
    // change it.
    const int newId = ServoPacket::TypedNumber(mServoIdCB->currentText());
    if (!ServoPacket::IsServoId(newId) || !mSequencer.IsIdle()) {
        LEDONOFF(mStockID);
        Refuse(QStringLiteral("ID %1 cannot be given to a servo (1 to 127, one sequence at a "
                              "time): nothing was sent.")
                   .arg(newId));
        return;
    }
    // The new ID goes to every servo on the line: first make sure exactly one listens.
    mSequencer.StartCheck();
    LEDFlash(true);
    // The callback runs later from the event loop; it is dropped if the window is gone or
    // StopSequences has bumped mCheckRun since the request left.
    const int run = mCheckRun;
    QPointer<ServoWin> self(this);
    const LineArbiter::Outcome sent
        = AskEveryServo([self, run, newId](const LineArbiter::Result &r) {
              if (self && run == self->mCheckRun)
                  self->SetIdChecked(newId, r);
          });
    if (!sent) {
        // EndCheck with no target puts the sequencer back to idle, so a refused exchange leaves
        // nothing running.
        mSequencer.EndCheck(std::nullopt, QString());
        LEDONOFF(mStockID);
        Refuse(sent.reason);
    }
}

// Broadcasts the ROM 0..29 request to every servo and waits up to kCheckMs for the replies; the
// outcome says whether the line took the request.
LineArbiter::Outcome ServoWin::AskEveryServo(LineArbiter::ResultHandler done)
{
    const LineArbiter::Request request {TesterSequencer::CheckRequest(),
        ServoPacket::kRequestRom0To29, ServoPacket::kAllServos, TesterSequencer::kCheckMs, true};
    return mLine->Exchange(request, std::move(done));
}

void ServoWin::SetIdChecked(int newId, const LineArbiter::Result &result)
{
    // The check must end first: StartSetId only starts from idle.
    mSequencer.EndCheck(std::nullopt, QString());
    const TesterSequencer::CheckVerdict verdict
        = TesterSequencer::JudgeCheck(result.replies, result.reply);
    // Only exactly one servo heard, with a valid ID, may be renumbered; a lost line, several
    // answers or silence each get their own refusal and the board returns to mStockID.
    if (verdict.heard != TesterSequencer::Heard::OneServo || !mSequencer.StartSetId(newId)) {
        LEDONOFF(mStockID);
        if (result.status == LineArbiter::Result::Status::Lost)
            Refuse(result.reason + QStringLiteral("\nThe ID was not set."));
        else if (verdict.heard == TesterSequencer::Heard::SeveralServos)
            Refuse(QStringLiteral("Two or more servos answered: each would take ID %1, so the ID "
                                  "was not set. Connect only the servo to renumber.")
                       .arg(newId));
        else
            Refuse(QStringLiteral("No servo answered: the ID was not set."));
        return;
    }
    LEDFlash(true);
    // The three ID-set packets then follow from SetIDTimer_Action, the first after
    // kFirstSetIdStepMs.
    mSetIDTimer->start(TesterSequencer::kFirstSetIdStepMs);
}

// The Check ID button: mCheckID makes IdCheck_Done stop after showing the ID instead of running
// the rotation test.
void ServoWin::PushButton12_Action()
{
    if (!mSequencer.IsIdle()) {
        QApplication::beep();
        return;
    }
    mCheckID = true;
    DoCheckID();
}

void ServoWin::DoCheckID()
{
    if (!mConnected) {
        mCheckID = false;
        Refuse(LineArbiter::NotConnectedText());
        return;
    }
    // StartCheck fails when a sequence already runs; mCheckID is cleared so a later check is not
    // taken for a Check ID press.
    if (!mSequencer.StartCheck()) {
        QApplication::beep();
        mCheckID = false;
        return;
    }
    const int run = mCheckRun;
    QPointer<ServoWin> self(this);
    const LineArbiter::Outcome sent = AskEveryServo([self, run](const LineArbiter::Result &r) {
        if (self && run == self->mCheckRun)
            self->IdCheck_Done(r);
    });
    if (!sent) {
        // Another window holds the line: the check is over before it began.
        mSequencer.EndCheck(std::nullopt, QString());
        mCheckID = false;
        Refuse(sent.reason);
        return;
    }
    // The result comes from the event loop, after the board is set up for it.
    ServoWinNeighbours::PrepareIdCheck();
    mDoCheckServo = true;
    mSid = ServoPacket::kAllServos;
    // mSid is set to every servo and then read back from the box, so it holds whatever number the
    // box keeps for that text.
    mServoIdCB->setEditText(QString::number(ServoPacket::kAllServos));
    mSid = ServoPacket::TypedNumber(mServoIdCB->currentText());
    mRequestPM->setCurrentIndex(0);
    mRequest = ServoPacket::kRequestRom0To29;
}

void ServoWin::IdCheck_Done(const LineArbiter::Result &result)
{
    mDoCheckServo = false;
    // The first reply is shown; a second one means no single ID can be named.
    if (result.replies > 0)
        HandOnReply(ServoPacket::kRequestRom0To29, result.reply);
    const TesterSequencer::CheckVerdict verdict
        = TesterSequencer::JudgeCheck(result.replies, result.reply);
    // mSid now holds the ID found or mStockID; with mAllMoveCB checked and no single servo heard
    // it keeps the value DoCheckID gave it.
    const bool found = verdict.heard == TesterSequencer::Heard::OneServo;
    if (found) {
        mStockID = verdict.id;
        SetServoID(verdict.id);
    } else if (!mAllMoveCB->isChecked()) {
        SetServoID(mStockID);
    }
    // A lost exchange ends the check with no test, whatever was heard.
    if (result.status == LineArbiter::Result::Status::Lost) {
        SetServoID(mStockID);
        mSequencer.EndCheck(std::nullopt, QString());
        mCheckID = false;
        return;
    }
    if (mCheckID) {
        SetServoID(mStockID);
        mSequencer.EndCheck(std::nullopt, QString());
        if (!found)
            Refuse(QStringLiteral("Not get\u2026\n") + Localize::kMsgNotUse());
    } else {
        // mSid becomes the rotation test's target; EndCheck starts the test only when it accepts
        // that ID, otherwise the sequencer goes idle and the first step finds nothing to do.
        mSequencer.EndCheck(mSid, mAngPM->currentText());
        mTestTimer->start(TesterSequencer::kFirstTestStepMs);
    }
    mCheckID = false;
}

void ServoWin::TestTimer_Action()
{
    const TesterSequencer::Step step = mSequencer.Next();
    // Cleared before the step, so a problem left here can only come from this step's send.
    mSendProblem.clear();
    switch (step.action) {
    case TesterSequencer::Action::TorqueOn:
        TorqueON();
        break;
    case TesterSequencer::Action::Turn:
        RotateServo(step.angle);
        break;
    case TesterSequencer::Action::TorqueOff:
        TorqueOFF();
        break;
    case TesterSequencer::Action::EndTest:
        SetServoID(mStockID);
        mSid = ServoPacket::TypedNumber(mServoIdCB->currentText());
        break;
    default:
        break;
    }
    // A refused step (the message is up) ends the test: its turns would make no sense.
    if (!mSendProblem.isEmpty()) {
        StopSequences();
        return;
    }
    // EndTest and an idle sequencer give a negative delay, so the timer is not restarted and the
    // test ends.
    if (step.nextMs >= 0)
        mTestTimer->start(step.nextMs);
}

void ServoWin::SetIDTimer_Action()
{
    const TesterSequencer::Step step = mSequencer.Next();
    const int all = ServoPacket::kAllServos;
    std::optional<QByteArray> packet;
    switch (step.action) {
    // Every packet goes to all servos; the check before the sequence made sure only one is
    // listening.
    case TesterSequencer::Action::SendNewId:
        packet = ServoPacket::SetId(all, mSequencer.NewId());
        break;
    case TesterSequencer::Action::SendWriteRom:
        packet = ServoPacket::WriteRom(all);
        break;
    case TesterSequencer::Action::SendRestart:
        packet = ServoPacket::Restart(all);
        break;
    // mStockID takes the new ID only after the restart step has been sent; the timer is not
    // restarted, ending the sequence.
    case TesterSequencer::Action::ShowNewId:
        mStockID = mSequencer.NewId();
        SetServoID(mStockID);
        return;
    // None comes back when the sequencer is no longer setting an ID, such as after StopSequences;
    // returning without a restart ends the timer chain.
    default:
        return;
    }
    LEDFlash(true);
    if (!packet || !DoSend(*packet)) {
        // The display shows a new ID only once it has been written.
        const QString why = mSendProblem;
        mSequencer.Abort();
        LEDONOFF(mStockID);
        Refuse(QStringLiteral("The new ID could not be sent; the servo keeps its ID.")
            + (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
        return;
    }
    mSetIDTimer->start(step.nextMs);
}

// Incrementing mCheckRun makes every pending check callback ignore its result, since each compares
// the run it captured.
void ServoWin::StopSequences()
{
    const bool running = !mSequencer.IsIdle();
    ++mCheckRun;
    mTestTimer->stop();
    mSetIDTimer->stop();
    mSequencer.Abort();
    mCheckID = false;
    mDoCheckServo = false;
    // A check or test cut short leaves the stored ID selected and shown.
    if (running)
        SetServoID(mStockID);
}

QString ServoWin::RobotPage()
{
    // The installed page beside the executable's share folder is tried before the source tree's
    // docs; an empty string means neither file exists.
    const QDir exeDir(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        exeDir.filePath(QStringLiteral("../share/doc/roru/robot.md")),
        QStringLiteral(RORU_SOURCE_DOCS "/robot.md"),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return QString();
}

void ServoWin::ShowRobotPage()
{
    mRobotPage = RobotPage();
    // With no page found the label is hidden, and a click on it opens nothing.
    mStaticText1121->setVisible(!mRobotPage.isEmpty());
    const QString shown = QDir::toNativeSeparators(mRobotPage);
    // A deep folder is shortened in the middle, so the label still ends in the page's name.
    mStaticText1121->setText(
        QFontMetrics(mStaticText1121->font())
            .elidedText(shown, Qt::ElideMiddle, mStaticText1121->contentsRect().width()));
    // The tooltip keeps the full path that the elided label may shorten.
    mStaticText1121->setToolTip(shown);
}

void ServoWin::StaticText1121_MouseDown()
{
    if (!mRobotPage.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(mRobotPage));
}

// A press on the page label opens it and is consumed; every other event goes on to QWidget's
// handling.
bool ServoWin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mStaticText1121 && event->type() == QEvent::MouseButtonPress) {
        StaticText1121_MouseDown();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
