#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

class QWidget;

// What the servo window asks of the windows and services around it: the menu
// bar, the pictures, the read-out window that decodes replies.
namespace ServoWinNeighbours {

// Gives the window its menu bar; returns the bar's height (0 without one).
int InstallMenuBar(QWidget *window);
// The window-open flags changed: the Window menu follows.
void MenusChanged();
QPixmap Picture(const QString &fileName);

// Hands a checked reply on to the read-out window.
void HandOnReply(int code, const QByteArray &reply);
// Before an ID check: the read-out window hidden, its ID label back to "ID ?".
void PrepareIdCheck();
// Brings the read-out window (a new one if none is open) into view.
void ShowReadOut();
// Closes the read-out window if one is open.
void CloseReadOut();

} // namespace ServoWinNeighbours
