#include "link/ServoWinNeighbours.h"

#include "readout/ServoReturnWin.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QWidget>

namespace ServoWinNeighbours {

int InstallMenuBar(QWidget *)
{
    return 0;
}

void MenusChanged() { }

QPixmap Picture(const QString &fileName)
{
    static QHash<QString, QPixmap> held;
    const auto found = held.constFind(fileName);
    if (found != held.constEnd())
        return *found;
    const QDir exe(QCoreApplication::applicationDirPath());
    QPixmap picture(exe.filePath(QStringLiteral("../Resources/") + fileName));
    if (!picture.isNull())
        held.insert(fileName, picture);
    return picture;
}

void HandOnReply(int code, const QByteArray &reply)
{
    ServoReturnWin::Get()->DoSetData(code, reply);
}

void PrepareIdCheck()
{
    ServoReturnWin *readOut = ServoReturnWin::Get();
    readOut->hide();
    readOut->ResetServoID();
}

int CheckedId()
{
    ServoReturnWin *readOut = ServoReturnWin::IfOpen();
    return readOut ? readOut->LastID() : 0;
}

void CloseReadOut()
{
    if (ServoReturnWin *readOut = ServoReturnWin::IfOpen())
        readOut->close();
}

} // namespace ServoWinNeighbours
