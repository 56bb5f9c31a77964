/*
 * Passes the servo window's calls on to the shared menu bar, the picture store and the read-out
 * window, so the servo window itself uses none of them directly. Each read-out helper fetches the
 * window through ServoReturnWin::Get, except CloseReadOut, which uses IfOpen so that closing never
 * creates one.
 */
#include "link/ServoWinNeighbours.h"

#include "readout/ServoReturnWin.h"
#include "shell/MenuBar1.h"
#include "shell/Pictures.h"

#include <QMenuBar>
#include <QWidget>

namespace ServoWinNeighbours {

int InstallMenuBar(QWidget *window)
{
    MenuBar1 *menus = MenuBar1::Get();
    QMenuBar *bar = menus->InstallOn(window);
    const int height = bar->sizeHint().height();
    // A window not yet sized still gets a bar 500 pixels wide, the board's width.
    bar->setGeometry(0, 0, window->width() > 0 ? window->width() : 500, height);
    menus->AddMenuHandler(window, QStringLiteral("FileClose"), [window] {
        window->close();
        return true;
    });
    return height;
}

void MenusChanged()
{
    MenuBar1::Get()->RefreshSoon();
}

QPixmap Picture(const QString &fileName)
{
    if (fileName == QLatin1String("LED.png"))
        return Pictures::LED();
    if (fileName == QLatin1String("IMG_3109.png"))
        return Pictures::IMG_3109();
    if (fileName == QLatin1String("tsb.png"))
        return Pictures::tsb();
    if (fileName == QLatin1String("upb.png"))
        return Pictures::upb();
    if (fileName == QLatin1String("dwb.png"))
        return Pictures::dwb();
    // Any other name gives a null pixmap.
    return QPixmap();
}

void HandOnReply(int code, const QByteArray &reply)
{
    ServoReturnWin::Get()->DoSetData(code, reply);
}

void PrepareIdCheck()
{
    ServoReturnWin *readOut = ServoReturnWin::Get();
    // Hidden first, so the stale ID label is not seen while it is reset.
    readOut->hide();
    readOut->ResetServoID();
}

void ShowReadOut()
{
    ServoReturnWin *readOut = ServoReturnWin::Get();
    readOut->show();
    readOut->raise();
}

void CloseReadOut()
{
    if (ServoReturnWin *readOut = ServoReturnWin::IfOpen())
        readOut->close();
}

} // namespace ServoWinNeighbours
