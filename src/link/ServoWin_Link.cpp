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
#include <QStackedWidget>

void ServoWin::MakeSerialPortPopupMenu()
{
    const QString current = Common::G().SelectedPort;
    const QSignalBlocker quiet(PortPM);
    PortPM->clear();
    for (const QString &name : ServoLink::PortNames())
        PortPM->addItem(name, name);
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
        mLine->SetConnected(true);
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
    mLine->SetConnected(false);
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
    const LineArbiter::Outcome sent = mLine->Send(packet);
    mSendProblem = sent.reason;
    return sent.ok;
}

bool ServoWin::DoReturnRequest()
{
    const LineArbiter::Outcome sent
        = ReturnRequest(mSid, RequestPM->currentIndex(), kRequestWaitMs, 0, {});
    mSendProblem = sent.reason;
    return sent.ok;
}

LineArbiter::Outcome ServoWin::DoReturnRequest(
    int id, int row, LineArbiter::Ticket ticket, LineArbiter::ResultHandler done)
{
    ServoIdCB->setEditText(QString::number(id));
    RequestPM->setCurrentIndex(row);
    mSid = id;
    return ReturnRequest(id, row, LineArbiter::kDefaultWaitMs, ticket, std::move(done));
}

LineArbiter::Outcome ServoWin::ReturnRequest(
    int id, int row, int waitMs, LineArbiter::Ticket ticket, LineArbiter::ResultHandler done)
{
    const std::optional<quint8> flag = ServoPacket::RequestFlagForRow(row);
    const std::optional<QByteArray> packet
        = flag ? ServoPacket::ReturnRequest(id, *flag) : std::nullopt;
    if (!packet)
        return {
            false, QStringLiteral("ID %1 is not a servo ID (1 to 127): nothing was sent.").arg(id)};
    const LineArbiter::Request request {*packet, *flag, id, waitMs, false};
    QPointer<ServoWin> self(this);
    const quint8 code = *flag;
    const LineArbiter::Outcome sent = mLine->Exchange(
        request,
        [self, code, done = std::move(done)](const LineArbiter::Result &result) {
            if (self && result.status == LineArbiter::Result::Status::Reply)
                self->HandOnReply(code, result.reply);
            if (done)
                done(result);
        },
        ticket);
    if (sent)
        mRequest = code;
    return sent;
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
    for (const QString &rate : ServoPacket::BaudRows())
        menu->addAction(rate.trimmed());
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
