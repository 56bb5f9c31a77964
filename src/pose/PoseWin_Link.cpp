// What the pose window asks of the servo link and the preference file.
#include "pose/PoseWin.h"

#include "common/Common.h"
#include "link/ServoWin.h"
#include "shell/NoticeLine.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>

namespace {

const QString kSavedAtFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

bool PoseWin::SendPacket(const QByteArray &packet)
{
    ServoWin *link = ServoWin::Get();
    if (link->DoSend(packet))
        return true;
    ShowNote(QStringLiteral("LinkNote"), link->SendProblem());
    return false;
}

void PoseWin::SaveHome()
{
    QString error;
    if (!Common::SaveHomeData(&error)) {
        ShowNote(
            QStringLiteral("SaveHomeNote"), tr("The home pose could not be saved: %1").arg(error));
        return;
    }
    const QString text = tr("Home pose saved at %1 to %2")
                             .arg(QDateTime::currentDateTime().toString(kSavedAtFormat),
                                 QDir::toNativeSeparators(Common::HomeDataFile()));
    // A long path is broken into lines rather than cut at the label's edge.
    mSaveHomeLB->setText(NoticeLine::Break(text, mSaveHomeLB->font(), mSaveHomeLB->width()).text);
}
