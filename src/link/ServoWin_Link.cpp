// The link half of the servo window: the port list, connecting, sending and
// the reception of replies.
#include "link/ServoWin.h"

#include "common/Common.h"
#include "common/Localize.h"
#include "link/ServoLink.h"
#include "link/ServoPacket.h"
#include "link/ServoWinNeighbours.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QStackedWidget>

void ServoWin::MakeSerialPortPopupMenu()
{
    const QString current = Common::G().SelectedPort;
    const QSignalBlocker quiet(PortPM);
    PortPM->clear();
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        PortPM->addItem(port.portName(), port.portName());
    if (PortPM->count() == 0)
        return;
    // A rescan keeps the port in use chosen, so a reconnect opens the same device.
    const int keep = PortPM->findData(current);
    PortPM->setCurrentIndex(keep >= 0 ? keep : 0);
    PortPM_Change(PortPM->currentIndex());
}

void ServoWin::PortPM_Change(int index)
{
    if (index < 0)
        return;
    Common::G().SelectedPort = PortPM->itemData(index).toString();
}

void ServoWin::PushButton11_Action()
{
    MakeSerialPortPopupMenu();
}

void ServoWin::ConnectBtn_Action()
{
    // A press while the link changes state would open the open port again.
    if (ConnectedTimer->isActive())
        return;
    if (mConnected)
        DoDisconnect();
    else
        DoConnect();
}

void ServoWin::DoConnect()
{
    const int baud = ServoPacket::LeadingNumber(BaudPM->currentText());
    if (!MySerial->Open(Common::G().SelectedPort, baud)) {
        mConnected = false;
        ShowMessage(QStringLiteral("Open error...\n") + MySerial->ErrorText());
        return;
    }
    mReader.Reset();
    ConnectedTimer->start(kConnectDelayMs);
}

void ServoWin::DoDisconnect()
{
    ConnectedTimer->start(kConnectDelayMs);
}

void ServoWin::ConnectedTimer_Action()
{
    if (!mConnected) {
        if (!MySerial->IsOpen()) {
            GoDisconnected();
            return;
        }
        mConnected = true;
        ConnectBtn->setText(Localize::kDisconnect());
        PagePanel1->setEnabled(true);
        return;
    }
    StopSequences();
    MySerial->Close();
    GoDisconnected();
}

void ServoWin::GoDisconnected()
{
    const bool wasConnected = mConnected;
    ConnectedTimer->stop();
    mConnected = false;
    mReader.Reset();
    ConnectBtn->setText(Localize::kConnect());
    PagePanel1->setEnabled(false);
    if (wasConnected)
        emit Disconnected();
}

void ServoWin::MySerial_DeviceLost(const QString &reason)
{
    StopSequences();
    GoDisconnected();
    ShowMessage(QStringLiteral("The serial device is gone; the link is closed.\n") + reason);
}

bool ServoWin::DoSend(const QByteArray &packet)
{
    return MySerial->Send(ServoPacket::Sealed(packet));
}

bool ServoWin::DoReturnRequest()
{
    const std::optional<quint8> flag = ServoPacket::RequestFlagForRow(RequestPM->currentIndex());
    if (!flag)
        return false;
    const std::optional<QByteArray> packet = ServoPacket::ReturnRequest(mSid, *flag);
    if (!packet)
        return false;
    mRequest = *flag;
    // Whatever came before belongs to no request of ours.
    MySerial->DiscardInput();
    mReader.Expect(*flag, mSid);
    return DoSend(*packet);
}

bool ServoWin::DoReturnRequest(int id, int row)
{
    ServoIdCB->setEditText(QString::number(id));
    RequestPM->setCurrentIndex(row);
    mSid = id;
    return DoReturnRequest();
}

void ServoWin::MySerial_DataAvailable()
{
    mReader.Feed(MySerial->Read());
    ReturnTimer->start(kReturnDelayMs);
}

void ServoWin::ReturnTimer_Action()
{
    const std::optional<QByteArray> reply = mReader.TakeReply();
    if (reply)
        HandOnReply(mRequest, *reply);
}

void ServoWin::HandOnReply(int code, const QByteArray &reply)
{
    emit ReplyReceived(code, reply);
    ServoWinNeighbours::HandOnReply(code, reply);
}

QMenu *ServoWin::BuildContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ServoWinContextMenu"));
    for (const char *rate : {"9600", "14400", "19200", "28800", "38400", "57600", "115200"})
        menu->addAction(QLatin1String(rate));
    menu->addSeparator();
    QAction *scan = menu->addAction(Localize::kScan());
    scan->setObjectName(QStringLiteral("Scan"));
    return menu;
}

void ServoWin::ContextMenuChoice(QMenu *menu, QAction *chosen)
{
    if (!chosen)
        return;
    if (chosen->objectName() == QLatin1String("Scan")) {
        MakeSerialPortPopupMenu();
        return;
    }
    const QList<QAction *> actions = menu->actions();
    const int row = static_cast<int>(actions.indexOf(chosen));
    if (row >= 0 && row < BaudPM->count())
        BaudPM->setCurrentIndex(row);
}

void ServoWin::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = BuildContextMenu();
    // The rate the next connect will use, since its list is never on screen.
    const int current = BaudPM->currentIndex();
    if (current >= 0 && current < menu->actions().size()) {
        menu->actions().at(current)->setCheckable(true);
        menu->actions().at(current)->setChecked(true);
    }
    ContextMenuChoice(menu, menu->exec(event->globalPos()));
    menu->deleteLater();
    event->accept();
}

void ServoWin::ShowMessage(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ServoWinMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ServoWin::Refuse(const QString &text)
{
    QApplication::beep();
    ShowMessage(text);
}
