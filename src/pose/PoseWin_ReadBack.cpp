// Angle read-back: one servo at a time through the read-out window's queue.
// The read-back holds the servo line for its whole run, so no other window's
// packet goes out between its requests; each request ends in a reply, in
// silence (the servo is skipped and named) or in the loss of the line.
#include "pose/PoseWin.h"

#include "link/ServoPacket.h"
#include "link/ServoWin.h"
#include "pose/PoseMath.h"
#include "readout/ServoReturnWin.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace {

QString IdList(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts.append(QString::number(id));
    return texts.join(QStringLiteral(", "));
}

// The read-out window owns the queue its replies are matched against; a step
// of the read-back changes a copy that is handed back. Without the window the
// step still runs on an empty queue, so the run ends as it would with it.
template <typename Step>
void ChangeReadQueue(ServoReturnWin *readout, Step step)
{
    QList<int> queue = readout ? readout->RequestAngle() : QList<int>();
    step(queue);
    if (readout)
        readout->SetRequestAngle(queue);
}

} // namespace

void PoseWin::ReadAnglePB_Action()
{
    DoRequestAngle();
}

void PoseWin::DoRequestAngle()
{
    ServoReturnWin *readout = ServoReturnWin::Get();
    readout->hide();
    QList<int> ids;
    for (int j = 0; j < PoseMath::kServoCount; ++j) {
        if (mServoCB[size_t(j)]->isChecked())
            ids.append(j + 1);
    }
    if (ids.isEmpty())
        return;
    // Pressed again mid-run: the run starts over under the hold it has.
    ++mReadRun;
    mReadAwaiting = false;
    if (mReadTicket == 0) {
        const LineArbiter::Grant grant
            = ServoWin::Get()->Line()->Hold(QStringLiteral("the pose read-back"));
        if (!grant) {
            ShowNote(QStringLiteral("ReadBackNote"), grant.reason);
            return;
        }
        mReadTicket = grant.ticket;
    }
    ChangeReadQueue(readout, [&](QList<int> &queue) { mReadBack.Start(queue, ids); });
    mTimer1->stop();
    SetSendControlsEnabled(false);
    DoReadAngle(0, 0);
}

void PoseWin::DoReadAngle(int id, int angle)
{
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
    // A reply arrives inside its exchange, which goes on when the exchange ends.
    if (!mReadAwaiting)
        ContinueReadBack();
}

void PoseWin::ReadReply_Done(const LineArbiter::Result &result)
{
    mReadAwaiting = false;
    ServoReturnWin *readout = ServoReturnWin::IfOpen();
    if (result.status == LineArbiter::Result::Status::Lost) {
        // The servo in flight was asked and gave nothing; the rest never were.
        QList<int> neverAsked;
        ChangeReadQueue(readout, [&](QList<int> &queue) {
            if (!queue.isEmpty() && queue.first() == mReadBack.Pending())
                mReadBack.TimedOut(queue);
            neverAsked = queue;
            mReadBack.Stop(queue);
        });
        EndReadBack(result.reason, neverAsked);
        return;
    }
    // Silence, or a reply the read-out could not place: the servo is skipped and named.
    ChangeReadQueue(readout, [&](QList<int> &queue) {
        if (!queue.isEmpty() && queue.first() == mReadBack.Pending())
            mReadBack.TimedOut(queue);
    });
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
    const std::optional<int> next = mReadBack.Next(readout->RequestAngle());
    if (!next) {
        EndReadBack();
        return;
    }
    const int run = mReadRun;
    QPointer<PoseWin> self(this);
    mReadAwaiting = true;
    const LineArbiter::Outcome sent = ServoWin::Get()->DoReturnRequest(
        *next, kRam42To59Row, mReadTicket, [self, run](const LineArbiter::Result &result) {
            if (self && self->mReadRun == run)
                self->ReadReply_Done(result);
        });
    if (!sent) {
        // Nothing left the port: no servo can answer, so stop instead of
        // waiting out every time-out.
        mReadAwaiting = false;
        const QList<int> neverAsked = readout->RequestAngle();
        ChangeReadQueue(readout, [&](QList<int> &queue) { mReadBack.Stop(queue); });
        EndReadBack(sent.reason, neverAsked);
    }
}

void PoseWin::StopReadBack()
{
    ++mReadRun;
    mReadAwaiting = false;
    if (ServoReturnWin *readout = ServoReturnWin::IfOpen())
        ChangeReadQueue(readout, [&](QList<int> &queue) { mReadBack.Stop(queue); });
    ReleaseLine();
}

void PoseWin::ReleaseLine()
{
    if (mReadTicket == 0)
        return;
    if (ServoWin *link = ServoWin::IfOpen())
        link->Line()->Release(mReadTicket);
    mReadTicket = 0;
}

void PoseWin::EndReadBack(const QString &lostReason, const QList<int> &neverAsked)
{
    ReleaseLine();
    SetSendControlsEnabled(true);
    QStringList lines;
    const QList<int> silent = mReadBack.Silent();
    if (!silent.isEmpty())
        lines.append(tr("No reply from servo ID %1: its slider was left as it was.", nullptr,
            int(silent.size()))
                         .arg(IdList(silent)));
    if (!lostReason.isEmpty()) {
        lines.append(lostReason);
        if (!neverAsked.isEmpty())
            lines.append(tr("Never asked: servo ID %1. Their sliders were left as they were.")
                             .arg(IdList(neverAsked)));
    }
    if (!lines.isEmpty())
        ShowNote(QStringLiteral("ReadBackNote"), lines.join(QLatin1Char('\n')));
}

void PoseWin::SetSendControlsEnabled(bool enabled)
{
    for (QPushButton *button : {mApplyPB, mTorquePB[0], mTorquePB[1], mHomePB[0], mSitdownPB})
        button->setEnabled(enabled);
}
