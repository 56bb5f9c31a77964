// What the pose window asks of the servo link and the preference file.
#include "pose/PoseWin.h"

#include "common/Common.h"
#include "link/ServoWin.h"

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
    if (!Common::SaveHomeData(&error))
        ShowNote(
            QStringLiteral("SaveHomeNote"), tr("The home pose could not be saved: %1").arg(error));
}
