/*
 * Runs the tester's sequences as a step machine without timers: StartCheck moves from idle to
 * checking, and EndCheck either returns to idle or starts the rotation test; StartSetId begins the
 * ID set from idle. The window calls Next on each timer tick and restarts its timer with the
 * returned nextMs. Each sequence ends itself by calling Abort and returning a negative delay. The
 * static helpers parse the angle row, judge a check's replies and step the board ID.
 */
#include "link/TesterSequencer.h"

#include "link/ReplyLayout.h"
#include "link/ServoPacket.h"

namespace {
constexpr QChar kBoth(0x00B1); // "±"
}

// Any sign other than "±" or "+" counts as "-", and negative degrees become 0: "+30" gives '+',
// 30; "" gives '-', 0.
TesterSequencer::Amplitude TesterSequencer::ParseAmplitude(const QString &row)
{
    Amplitude amplitude;
    if (row.isEmpty())
        return {QLatin1Char('-'), 0};
    amplitude.sign = row.at(0);
    if (amplitude.sign != kBoth && amplitude.sign != QLatin1Char('+'))
        amplitude.sign = QLatin1Char('-');
    amplitude.degrees = qMax(0, ServoPacket::TypedNumber(row.mid(1)));
    return amplitude;
}

TesterSequencer::CheckVerdict TesterSequencer::JudgeCheck(int replies, const QByteArray &reply)
{
    // Several replies decide the verdict before the first reply's content is read.
    if (replies > 1)
        return {Heard::SeveralServos, 0};
    const std::optional<quint8> id
        = ReplyLayout::ByteAt(reply, ServoPacket::kRequestRom0To29, ServoPacket::kAddressId);
    // An ID outside 1..127 in the servo's memory counts as no servo heard.
    if (replies < 1 || !id || !ServoPacket::IsServoId(*id))
        return {Heard::NoServo, 0};
    return {Heard::OneServo, *id};
}

QByteArray TesterSequencer::CheckRequest()
{
    // The optional is dereferenced without a check, so this relies on ReturnRequest giving a
    // packet for the broadcast ROM request.
    return *ServoPacket::ReturnRequest(ServoPacket::kAllServos, ServoPacket::kRequestRom0To29);
}

int TesterSequencer::SteppedBoardId(int current, bool up)
{
    // Outside 1..29 it restarts at an end: 0 or 40 gives 1 going up and 29 going down.
    if (current < 1 || current > kBoardMaxId)
        return up ? 1 : kBoardMaxId;
    if (up)
        return current == kBoardMaxId ? 1 : current + 1;
    return current == 1 ? kBoardMaxId : current - 1;
}

bool TesterSequencer::StartCheck()
{
    if (mState != State::Idle)
        return false;
    mState = State::Checking;
    mStep = 0;
    return true;
}

void TesterSequencer::EndCheck(std::optional<int> testTarget, const QString &amplitudeRow)
{
    // Only a running check can end; the call is ignored in any other state, so a late or repeated
    // EndCheck changes nothing.
    if (mState != State::Checking)
        return;
    if (!testTarget || !ServoPacket::IsTargetId(*testTarget)) {
        mState = State::Idle;
        return;
    }
    mState = State::RotationTest;
    mStep = 0;
    mTarget = *testTarget;
    mAmplitude = ParseAmplitude(amplitudeRow);
}

bool TesterSequencer::StartSetId(int newId)
{
    if (mState != State::Idle || !ServoPacket::IsServoId(newId))
        return false;
    mState = State::SettingId;
    mStep = 0;
    // The ID set always addresses every servo, whatever was selected before.
    mTarget = ServoPacket::kAllServos;
    mNewId = newId;
    return true;
}

void TesterSequencer::Abort()
{
    mState = State::Idle;
    mStep = 0;
}

TesterSequencer::Step TesterSequencer::Next()
{
    switch (mState) {
    case State::RotationTest:
        return NextTestStep();
    case State::SettingId:
        return NextSetIdStep();
    default:
        return {};
    }
}

TesterSequencer::Step TesterSequencer::NextTestStep()
{
    const QChar sign = mAmplitude.sign;
    const int a = mAmplitude.degrees;
    // For "+30": TorqueOn (100 ms), turn to 30 (500), skipped (1), back to 0 (500), TorqueOff
    // (100), then EndTest. "±30" turns to -30 at step 3 with 1000 ms for the swing from +30; "-30"
    // skips step 2 instead.
    switch (++mStep) {
    case 1:
        return {Action::TorqueOn, 0, kTorqueStepMs};
    case 2:
        if (sign == QLatin1Char('-'))
            return {Action::None, 0, kSkippedStepMs};
        return {Action::Turn, a, kTurnStepMs};
    case 3:
        if (sign == QLatin1Char('+'))
            return {Action::None, 0, kSkippedStepMs};
        return {Action::Turn, -a, sign == kBoth ? kSwingStepMs : kTurnStepMs};
    case 4:
        return {Action::Turn, 0, kTurnStepMs};
    case 5:
        return {Action::TorqueOff, 0, kTorqueStepMs};
    default:
        Abort();
        return {Action::EndTest, 0, -1};
    }
}

TesterSequencer::Step TesterSequencer::NextSetIdStep()
{
    // SendNewId, SendWriteRom and SendRestart, then ShowNewId with the sequencer already idle.
    switch (++mStep) {
    case 1:
        return {Action::SendNewId, 0, kNewIdStepMs};
    case 2:
        return {Action::SendWriteRom, 0, kWriteRomStepMs};
    case 3:
        return {Action::SendRestart, 0, kRestartStepMs};
    default:
        Abort();
        return {Action::ShowNewId, 0, -1};
    }
}
