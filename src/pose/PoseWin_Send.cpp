// Sliders, arrows, live sending, home and sit-down poses, and the neck pair.
#include "pose/PoseWin.h"

#include "common/Common.h"
#include "common/Localize.h"
#include "link/ServoPacket.h"
#include "link/ServoWin.h"
#include "pose/MoveTime.h"
#include "pose/PoseAngleLabel.h"
#include "pose/PoseLimits.h"
#include "pose/PoseMath.h"
#include "pose/PoseUpDown.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QSlider>
#include <QTimer>

#include <cmath>

// Every change rewrites the row's label, even during a bulk placement. Sending and the neck checks
// below run only for a single change. PlaceBulk sets mPreventApply and then updates ID 14's range
// itself.
void PoseWin::ServoSL_ValueChanged(int index)
{
    mServoLV[size_t(index)]->setText(QString::number(AngleOf(index)));
    if (mPreventApply)
        return;
    // The first change arms the timer and later ones ride along, so a drag
    // sends at most one packet per period and follows the thumb closely.
    // While angles are read back nothing may be sent on the shared line.
    if (mServoCB[size_t(index)]->isChecked() && mAutoApply->isChecked() && !ReadBackActive()
        && !mTimer1->isActive())
        mTimer1->start();
    // Each change to either neck slider restarts Timer2, so the coupling check in Timer2_Action
    // runs once the pair has stopped moving. A change to ID 15 also changes the range ID 14 may
    // take.
    if (index == PoseMath::kNeck14 || index == PoseMath::kNeck15) {
        mTimer2->start();
        if (index == PoseMath::kNeck15)
            UpdateNeckRange(AngleOf(PoseMath::kNeck15));
    }
}

// ID 14's allowed angles depend on ID 15's current angle. They become a slider range through ID
// 14's direction. The label is rewritten because narrowing the range can move ID 14's slider
// value.
void PoseWin::UpdateNeckRange(int angle15)
{
    const PoseLimits::AngleLimits limits {
        Common::LowLimitFor(angle15), Common::HighLimitFor(angle15)};
    const PoseLimits::SliderRange range
        = PoseLimits::SliderRangeFor(limits, Direction(PoseMath::kNeck14));
    mServoSL[PoseMath::kNeck14]->setRange(range.min, range.max);
    mServoLV[PoseMath::kNeck14]->setText(QString::number(AngleOf(PoseMath::kNeck14)));
}

// The ID is 1-based, and IDs outside 1..kServoCount are ignored. The angle is turned into a slider
// position through the servo's direction. setValue then runs ServoSL_ValueChanged, which updates
// the label and may arm auto-apply.
void PoseWin::SetServoValue(int id, int angle)
{
    if (id < 1 || id > Common::kServoCount)
        return;
    mServoSL[size_t(id - 1)]->setValue(PoseMath::SliderFromAngle(angle, Direction(id - 1)));
}

// Shift and Alt choose the step size. The servo's direction goes to SteppedServoValue, so "up" is
// taken in the servo's own sense, not the slider's. An empty result leaves the slider as it is.
void PoseWin::ServoUD_Up(int index, Qt::KeyboardModifiers modifiers)
{
    QSlider *slider = mServoSL[size_t(index)];
    const int step
        = PoseMath::ArrowStep(modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier);
    if (const auto v = PoseMath::SteppedServoValue(
            slider->value(), slider->minimum(), slider->maximum(), Direction(index), step, true))
        slider->setValue(*v);
}

void PoseWin::ServoUD_Down(int index, Qt::KeyboardModifiers modifiers)
{
    QSlider *slider = mServoSL[size_t(index)];
    const int step
        = PoseMath::ArrowStep(modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier);
    if (const auto v = PoseMath::SteppedServoValue(
            slider->value(), slider->minimum(), slider->maximum(), Direction(index), step, false))
        slider->setValue(*v);
}

// Checking Auto Apply turns torque on for the checked servos. Unchecking it sends nothing.
void PoseWin::AutoApply_Action()
{
    if (mAutoApply->isChecked())
        TorqueON(1);
}

// Torque goes on before the pose is sent, so the servos can follow the move.
void PoseWin::ApplyPB_Action()
{
    TorqueON(1);
    MoveServo();
}

void PoseWin::TorquePB_Action(int index)
{
    TorqueON(index);
}

// Timer1 is single-shot. It is armed by a slider change or re-armed here, and a send through
// MoveServo stops it.
void PoseWin::Timer1_Action()
{
    // While the last pose is still on the wire (a slow rate), a newer one would
    // only queue behind it: wait a period and send the latest angles instead.
    if (ServoWin *link = ServoWin::IfOpen(); link && link->Line()->Backlog() > 0) {
        mTimer1->start();
        return;
    }
    MoveServo();
}

// Keeps the last text MoveTime can parse, so that MoveServo can put it back after a bad entry.
void PoseWin::RememberMoveTime()
{
    if (MoveTime::ParseMs(mMvtEF->currentText()))
        mLastMoveTime = mMvtEF->currentText();
}

// On a bad move time the pending timer is stopped, so it does not fail again on each period. The
// field goes back to the last good text and a note explains the allowed range.
void PoseWin::MoveServo()
{
    const std::optional<int> ms = MoveTime::ParseMs(mMvtEF->currentText());
    if (!ms) {
        mTimer1->stop();
        mMvtEF->setEditText(mLastMoveTime);
        ShowNote(QStringLiteral("MoveTimeNote"),
            tr("The move time must be a whole number of milliseconds from 0 to %1.")
                .arg(MoveTime::kMaxMs));
        return;
    }
    mLastMoveTime = mMvtEF->currentText();
    MoveServo(*ms);
}

// Nothing is sent during a read-back, because the read-back holds the line. A non-finite time is
// also refused.
void PoseWin::MoveServo(double ms)
{
    // A packet now carries every change a pending timer would have sent.
    mTimer1->stop();
    if (ReadBackActive() || !std::isfinite(ms))
        return;
    std::vector<ServoPacket::Move> moves;
    for (int j = 0; j < Common::kServoCount; ++j) {
        if (mServoCB[size_t(j)]->isChecked())
            moves.push_back({j + 1, AngleOf(j)});
    }
    if (moves.empty())
        return;
    // The time is floored to whole milliseconds, so 250.7 becomes 250. A negative result is
    // dropped.
    const double floored = std::floor(ms);
    if (floored < 0 || floored > MoveTime::kMaxMs + 9)
        return;
    if (const auto packet = ServoPacket::MoveList(moves, int(floored)))
        SendPacket(*packet);
}

// The mode goes straight into the torque packet for every checked servo. Nothing is sent while the
// read-back runs or when no servo is checked.
void PoseWin::TorqueON(int mode)
{
    if (ReadBackActive())
        return;
    QList<int> ids;
    for (int j = 0; j < Common::kServoCount; ++j) {
        if (mServoCB[size_t(j)]->isChecked())
            ids.append(j + 1);
    }
    if (ids.isEmpty())
        return;
    const auto packet = ServoPacket::TorqueList(ids, mode);
    // The label tells what reached the line, so it changes only after the send.
    if (packet && SendPacket(*packet))
        WriteTorqueLabel(mode);
}

// Mode 1 shows the torque-on text in green. Any other mode shows the torque-off text in black.
void PoseWin::WriteTorqueLabel(int mode)
{
    QPalette palette = mTrqLv->palette();
    if (mode == 1) {
        palette.setColor(QPalette::WindowText, QColor(0, 187, 0));
        mTrqLv->setText(Localize::kTorqueCON());
    } else {
        palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
        mTrqLv->setText(Localize::kTorqueCOFF());
    }
    mTrqLv->setPalette(palette);
}

void PoseWin::PlaceBulk(const std::array<int, Common::kServoCount> &angles)
{
    mPreventApply = true;
    SetServoValue(PoseMath::kNeck15 + 1, angles[PoseMath::kNeck15]);
    UpdateNeckRange(AngleOf(PoseMath::kNeck15));
    for (int i = 0; i < Common::kServoCount; ++i) {
        if (i != PoseMath::kNeck15)
            SetServoValue(i + 1, angles[size_t(i)]);
    }
    mPreventApply = false;
}

// Torque goes on first, then the move. Both steps are refused while a read-back is active.
void PoseWin::SendPose(int ms)
{
    TorqueON(1);
    MoveServo(ms);
}

// All sliders move to the stored home angles, but only the checked servos are sent, in one packet
// with the fixed bulk time.
void PoseWin::HomePB_Action()
{
    PlaceBulk(Common::G().HomePosition);
    SendPose(PoseMath::kBulkMoveMs);
}

void PoseWin::SitdownPB_Action()
{
    PlaceBulk(PoseMath::kSitDownAngles);
    SendPose(PoseMath::kBulkMoveMs);
}

// Without Alt the click only beeps and shows a note. With Alt the current slider angles become the
// home pose in the shared settings before SaveHome writes them to the file.
void PoseWin::SaveHomeBB_MouseDown(Qt::KeyboardModifiers modifiers)
{
    // Ctrl+Alt counts too: many window managers keep a plain Alt+click for themselves.
    if (!(modifiers & Qt::AltModifier)) {
        QApplication::beep();
        ShowNote(QStringLiteral("SaveHomeNote"), Localize::kHomeSaveErrorMessage());
        return;
    }
    Common::G().HomePosition = Angles();
    SaveHome();
}

// The neck slider's value becomes slider positions for both neck servos. Each setValue goes
// through ServoSL_ValueChanged, so the pair is sent by auto-apply like a drag. If both sliders
// already match, nothing is set.
void PoseWin::NeckUDSL_ValueChanged()
{
    const PoseLimits::NeckTargets t = PoseLimits::NeckTargetsFor(
        mNeckUDSL->value(), Direction(PoseMath::kNeck14), Direction(PoseMath::kNeck15));
    QSlider *s14 = mServoSL[PoseMath::kNeck14];
    QSlider *s15 = mServoSL[PoseMath::kNeck15];
    if (s14->value() == t.slider14 && s15->value() == t.slider15)
        return;
    s14->setValue(t.slider14);
    s15->setValue(t.slider15);
}

void PoseWin::NeckUDUD_Down(Qt::KeyboardModifiers modifiers)
{
    const int step
        = PoseMath::ArrowStep(modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier);
    if (const auto v = PoseMath::SteppedValue(
            mNeckUDSL->value(), mNeckUDSL->minimum(), mNeckUDSL->maximum(), step, false))
        mNeckUDSL->setValue(*v);
}

void PoseWin::NeckUDUD_Up(Qt::KeyboardModifiers modifiers)
{
    const int step
        = PoseMath::ArrowStep(modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier);
    if (const auto v = PoseMath::SteppedValue(
            mNeckUDSL->value(), mNeckUDSL->minimum(), mNeckUDSL->maximum(), step, true))
        mNeckUDSL->setValue(*v);
}

// The combined neck angle comes from ID 15's slider. ID 14 is placed at that same angle, which
// couples the pair. The neck slider and its arrows are then shown and enabled.
void PoseWin::NeckUDPB_Action()
{
    const int d = PoseLimits::NeckAngleFrom15(
        mServoSL[PoseMath::kNeck15]->value(), Direction(PoseMath::kNeck15));
    mServoSL[PoseMath::kNeck14]->setValue(
        PoseMath::SliderFromAngle(d, Direction(PoseMath::kNeck14)));
    mNeckUDSL->setValue(d);
    mNeckUDSL->setEnabled(true);
    mNeckUDUD->setEnabled(true);
}

// Runs after the neck sliders settle. The neck slider and its arrows stay enabled only while ID 14
// and ID 15 still count as coupled; otherwise NeckUDPB must couple them again.
void PoseWin::Timer2_Action()
{
    const bool coupled = PoseLimits::NeckCoupled(mServoSL[PoseMath::kNeck14]->value(),
        mServoSL[PoseMath::kNeck15]->value(), Direction(PoseMath::kNeck14),
        Direction(PoseMath::kNeck15));
    mNeckUDSL->setEnabled(coupled);
    mNeckUDUD->setEnabled(coupled);
}
