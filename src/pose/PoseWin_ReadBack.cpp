// Angle read-back: one servo at a time through the read-out window's queue,
// each request with a time-out so a silent servo is skipped and named.
#include "pose/PoseWin.h"

#include "pose/PoseMath.h"
#include "readout/ServoReturnWin.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

void PoseWin::ReadAnglePB_Action()
{
    DoRequestAngle();
}

void PoseWin::DoRequestAngle()
{
    ServoReturnWin *readout = ServoReturnWin::Get();
    readout->hide();
    mReadTimer->stop();
    QList<int> ids;
    for (int j = 0; j < 24; ++j) {
        if (mServoCB[size_t(j)]->isChecked())
            ids.append(j + 1);
    }
    mReadBack.Start(readout->mRequestAngle, ids);
    if (!mReadBack.IsActive())
        return;
    mTimer1->stop();
    SetSendControlsEnabled(false);
    DoReadAngle(0, 0);
}

void PoseWin::DoReadAngle(int id, int angle)
{
    mReadTimer->stop();
    if (ReadBackSequencer::Acceptable(id, angle)) {
        mReadBack.Record(id, angle);
        SetServoValue(id, angle);
        // ID 14 is read before ID 15, under the range of ID 15's old angle;
        // once ID 15's angle has set the right range, place ID 14 again.
        if (id == PoseMath::kNeck15 + 1) {
            if (const auto angle14 = mReadBack.RecordedAngle(PoseMath::kNeck14 + 1))
                SetServoValue(PoseMath::kNeck14 + 1, *angle14);
        }
    }
    ContinueReadBack();
}

void PoseWin::ReadTimer_Action()
{
    if (ServoReturnWin *readout = ServoReturnWin::IfOpen())
        mReadBack.TimedOut(readout->mRequestAngle);
    ContinueReadBack();
}

void PoseWin::ContinueReadBack()
{
    if (!mReadBack.IsActive())
        return;
    ServoReturnWin *readout = ServoReturnWin::IfOpen();
    if (!readout) {
        // The read-out window closed (it closes with the servo window) and
        // took the queue with it.
        QList<int> gone;
        mReadBack.Stop(gone);
        EndReadBack();
        return;
    }
    const std::optional<int> next = mReadBack.Next(readout->mRequestAngle);
    if (!next) {
        EndReadBack();
        return;
    }
    if (!RequestAngleOf(*next)) {
        // Nothing left the port: no servo can answer, so stop instead of
        // waiting out every time-out.
        mReadBack.Stop(readout->mRequestAngle);
        EndReadBack();
        return;
    }
    mReadTimer->start(ReadBackSequencer::kReplyTimeoutMs);
}

void PoseWin::EndReadBack()
{
    mReadTimer->stop();
    SetSendControlsEnabled(true);
    const QList<int> silent = mReadBack.Silent();
    if (silent.isEmpty())
        return;
    QStringList ids;
    for (int id : silent)
        ids.append(QString::number(id));
    ShowNote(QStringLiteral("ReadBackNote"),
        tr("No reply from servo ID %1: its slider was left as it was.", nullptr, int(silent.size()))
            .arg(ids.join(QStringLiteral(", "))));
}

void PoseWin::SetSendControlsEnabled(bool enabled)
{
    for (QPushButton *button : {mApplyPB, mTorquePB[0], mTorquePB[1], mHomePB[0], mSitdownPB})
        button->setEnabled(enabled);
}
