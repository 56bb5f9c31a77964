// The command panel: torque, goal position, ID, direction, baud rate, ROM,
// restart, initialise, return requests, free packets and the ID list.
#include "link/ServoWin.h"

#include "link/ServoPacket.h"
#include "link/ServoWinNeighbours.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {
QString OutOfRange(int id)
{
    return QStringLiteral("ID %1 is not a servo ID (1 to 127): nothing was sent.").arg(id);
}

QString ListRefusal()
{
    return QStringLiteral("The ID list may hold only servo IDs 1 to 127: nothing was sent.");
}
} // namespace

bool ServoWin::SendBuilt(const std::optional<QByteArray> &packet, const QString &what)
{
    // An empty optional means the builder refused the values, so `what` explains; a built packet
    // the line refuses is explained by mSendProblem instead.
    if (!packet) {
        Refuse(what);
        return false;
    }
    if (DoSend(*packet))
        return true;
    Refuse(mSendProblem);
    return false;
}

int ServoWin::CommandTarget() const
{
    // While a rotation test runs, commands follow the servo it is turning, not the one chosen in
    // the panel.
    return mSequencer.state() == TesterSequencer::State::RotationTest ? mSequencer.Target() : mSid;
}

void ServoWin::SendTorque(bool on)
{
    const int target = CommandTarget();
    // A target of 1 or more is one servo; otherwise the command goes to the ID list, skipping its
    // first entry.
    if (target >= 1) {
        SendBuilt(ServoPacket::Torque(target, on), OutOfRange(target));
        return;
    }
    // Torque on is sent as 1 and off as 0 for each listed ID.
    SendBuilt(ServoPacket::TorqueList(mIDs.mid(1), on ? 1 : 0), ListRefusal());
}

void ServoWin::SendGoalPosition(int tenths)
{
    const int target = CommandTarget();
    if (target >= 1) {
        SendBuilt(ServoPacket::GoalPosition(target, tenths), OutOfRange(target));
        return;
    }
    SendBuilt(ServoPacket::GoalPositionList(mIDs.mid(1), tenths), ListRefusal());
}

void ServoWin::TorqueON()
{
    SendTorque(true);
}

void ServoWin::TorqueOFF()
{
    SendTorque(false);
}

void ServoWin::PushButton1_Action()
{
    TorqueON();
}

void ServoWin::PushButton2_Action()
{
    TorqueOFF();
}

void ServoWin::RotateServo(int angle)
{
    mSlider1->setValue(angle + kSliderCentre);
}

void ServoWin::Slider1_ValueChanged(int value)
{
    // The slider's centre, 140, is 0 degrees: a value of 240 shows 100 and sends a goal of 1000
    // tenths.
    const int degrees = value - kSliderCentre;
    mSliderST->setText(QString::number(degrees));
    // Setting the slider from code also lands here, so RotateServo and the preset buttons send
    // through this path.
    SendGoalPosition(degrees * 10);
}

void ServoWin::PushButton3_Action()
{
    // Plus 100 degrees; the slider's change handler does the sending.
    mSlider1->setValue(kSliderCentre + 100);
}

void ServoWin::PushButton9_Action()
{
    mSlider1->setValue(kSliderCentre - 100);
}

void ServoWin::PushButton10_Action()
{
    mSlider1->setValue(kSliderCentre);
}

void ServoWin::ShortPB03_Action()
{
    // The packet is addressed to the current ID, so a refusal names mSid, not the new ID.
    const int newId = ServoPacket::TypedNumber(mToIdPM->currentText());
    if (!SendBuilt(ServoPacket::SetId(mSid, newId), OutOfRange(mSid)))
        return;
    // The text, not a row: the list has no row for IDs above 24, and the
    // following ROM write and restart must reach the servo under its new ID.
    mServoIdCB->setEditText(QString::number(newId));
}

void ServoWin::ShortPB04_Action()
{
    SendBuilt(ServoPacket::SetDirection(mSid, mDirPM->currentIndex()), OutOfRange(mSid));
}

void ServoWin::ShortPB05_Action()
{
    // The rate is typed as a number and turned into the servo's baud code before sending.
    const int code
        = ServoPacket::BaudCodeForRate(ServoPacket::TypedNumber(mBaud2PM->currentText()));
    SendBuilt(ServoPacket::SetBaudCode(mSid, code), OutOfRange(mSid));
}

void ServoWin::ShortPB06_Action()
{
    SendBuilt(ServoPacket::WriteRom(mSid), OutOfRange(mSid));
}

void ServoWin::ShortPB01_Action()
{
    SendBuilt(ServoPacket::Restart(mSid), OutOfRange(mSid));
}

void ServoWin::ShortPB02_Action()
{
    SendBuilt(ServoPacket::Initialise(mSid), OutOfRange(mSid));
}

void ServoWin::ShortPB07_Action()
{
    // Checked before the read-out is shown, so an invalid ID brings up no window.
    if (!ServoPacket::IsTargetId(mSid)) {
        Refuse(OutOfRange(mSid));
        return;
    }
    // An ID check or a read-back may have hidden it; this request is the user's own.
    ServoWinNeighbours::ShowReadOut();
    if (!DoReturnRequest())
        Refuse(mSendProblem);
}

void ServoWin::ShortPB08_Action()
{
    DoPacketFieldSend();
}

void ServoWin::DoPacketFieldSend()
{
    // mSid is handed to the parser with the text.
    const ServoPacket::FreePacket packet = ServoPacket::ParseFreePacket(mPacketEF->text(), mSid);
    if (!packet.ok()) {
        Refuse(packet.error + QStringLiteral(" Nothing was sent."));
        return;
    }
    if (!DoSend(packet.bytes))
        Refuse(mSendProblem);
}

void ServoWin::SetServoIDs()
{
    mIDs = ServoPacket::ParseIdList(mServoIdCB->currentText());
}

void ServoWin::SetShortPacketButton()
{
    // The single-servo commands are enabled only while one servo is addressed; 0 means the ID
    // list.
    const bool single = mSid > 0;
    for (QPushButton *button : {mShortPB01, mShortPB02, mShortPB03, mShortPB04, mShortPB05,
             mShortPB06, mShortPB07, mShortPB08})
        button->setEnabled(single);
}

void ServoWin::ServoIdCB_TextChanged(const QString &text)
{
    mSid = ServoPacket::SelectedIdOf(text);
    // Only an ID of 0 reparses the ID list.
    if (mSid == 0)
        SetServoIDs();
    SetShortPacketButton();
}

void ServoWin::ServoIdCB_Change(int)
{
    // Each choice restarts the timer, so quick changes collapse into one read 200 ms after the
    // last.
    mIDChangeTimer->start(kIdChangeDelayMs);
}

void ServoWin::IDChangeTimer_Action()
{
    mSid = ServoPacket::TypedNumber(mServoIdCB->currentText());
    SetShortPacketButton();
}

void ServoWin::ServoIdPMx_Change(int index)
{
    // An index of -1, as when the list is cleared, leaves mSid unchanged.
    if (index >= 0)
        mSid = ServoPacket::TypedNumber(mServoIdPMx->itemText(index));
}
