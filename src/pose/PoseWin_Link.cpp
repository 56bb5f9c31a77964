// What the pose window asks of the servo link and the preference file.
#include "pose/PoseWin.h"

#include "common/Common.h"
#include "link/ServoWin.h"

bool PoseWin::SendPacket(const QByteArray &packet)
{
    return ServoWin::Get()->DoSend(packet);
}

bool PoseWin::RequestAngleOf(int id)
{
    // Row 3 of the request list asks for RAM 42 to 59, the present position first.
    constexpr int kRam42To59Row = 3;
    return ServoWin::Get()->DoReturnRequest(id, kRam42To59Row);
}

void PoseWin::SaveHome()
{
    QString error;
    if (!Common::SaveHomeData(&error))
        ShowNote(
            QStringLiteral("SaveHomeNote"), tr("The home pose could not be saved: %1").arg(error));
}
