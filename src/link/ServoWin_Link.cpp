// The link half of the servo window: the port list, connecting, sending and
// the reception of replies.
#include "link/ServoWin.h"

#include "common/Common.h"
#include "common/Localize.h"
#include "link/ServoLink.h"
#include "link/ServoPacket.h"
#include "link/ServoWinNeighbours.h"
#include "shell/MessageText.h"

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
    // Clearing and refilling must not rewrite SelectedPort row by row; it is set once, at the end.
    const QSignalBlocker quiet(mPortPM);
    mPortPM->clear();
    for (const QString &name : ServoLink::PortNames())
        mPortPM->addItem(name, name);
    // The port in use stays listed even when the system does not list it
    // (a device named by its path), so a rescan never moves the choice off it.
    if (mMySerial->IsOpen() && mMySerial->PortName() == current && mPortPM->findData(current) < 0)
        mPortPM->addItem(current, current);
    // With no ports at all, SelectedPort is left as it was.
    if (mPortPM->count() == 0)
        return;
    // A rescan keeps the port in use chosen, so a reconnect opens the same device.
    const int keep = mPortPM->findData(current);
    // When the remembered port is gone, the first listed port becomes the choice.
    mPortPM->setCurrentIndex(keep >= 0 ? keep : 0);
    PortPM_Change(mPortPM->currentIndex());
}

void ServoWin::PortPM_Change(int index)
{
    if (index < 0)
        return;
    Common::G().SelectedPort = mPortPM->itemData(index).toString();
}

void ServoWin::PushButton11_Action()
{
    MakeSerialPortPopupMenu();
}

void ServoWin::ConnectBtn_Action()
{
    // A press while the link changes state would open the open port again.
    if (mConnectedTimer->isActive())
        return;
    if (mConnected)
        DoDisconnect();
    else
        DoConnect();
}

void ServoWin::DoConnect()
{
    const int baud = ServoPacket::TypedNumber(mBaudPM->currentText());
    // A failed open starts no timer, so the button stays as it was and the user sees why.
    if (!mMySerial->Open(Common::G().SelectedPort, baud)) {
        mConnected = false;
        ShowMessage(QStringLiteral("Open error...\n") + mMySerial->ErrorText());
        return;
    }
    // mConnected is set only when the timer fires, 1500 ms later.
    mConnectedTimer->start(kConnectDelayMs);
}

void ServoWin::DoDisconnect()
{
    // Disconnecting also waits for the timer; ConnectedTimer_Action then sees mConnected and
    // closes the port.
    mConnectedTimer->start(kConnectDelayMs);
}

void ServoWin::ConnectedTimer_Action()
{
    if (!mConnected) {
        // The port may have been lost during the delay; then the link falls back to disconnected
        // instead of claiming a connection.
        if (!mMySerial->IsOpen()) {
            GoDisconnected();
            return;
        }
        mConnected = true;
        mLine->SetConnected(true);
        mConnectBtn->setText(Localize::kDisconnect());
        mPagePanel1->setEnabled(true);
        return;
    }
    // Running sequences are stopped before the port closes under them.
    StopSequences();
    mMySerial->Close();
    GoDisconnected();
}

void ServoWin::GoDisconnected()
{
    // Disconnected is emitted only on a change from connected, so a connect that never finished
    // emits nothing.
    const bool wasConnected = mConnected;
    mConnectedTimer->stop();
    mConnected = false;
    mLine->SetConnected(false);
    mConnectBtn->setText(Localize::kConnect());
    mPagePanel1->setEnabled(false);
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
    // Overwritten on every send, so it always describes the latest attempt.
    mSendProblem = sent.reason;
    return sent.ok;
}

bool ServoWin::DoReturnRequest()
{
    // No ticket and no handler; the reply goes only to the read-out and ReplyReceived.
    const LineArbiter::Outcome sent
        = ReturnRequest(mSid, mRequestPM->currentIndex(), kRequestWaitMs, 0, {});
    mSendProblem = sent.reason;
    return sent.ok;
}

LineArbiter::Outcome ServoWin::DoReturnRequest(
    int id, int row, LineArbiter::Ticket ticket, LineArbiter::ResultHandler done)
{
    mServoIdCB->setEditText(QString::number(id));
    mRequestPM->setCurrentIndex(row);
    // mSid is set last, so it is `id` whatever the panel's text handlers made of the new text.
    mSid = id;
    return ReturnRequest(id, row, LineArbiter::kDefaultWaitMs, ticket, std::move(done));
}

LineArbiter::Outcome ServoWin::ReturnRequest(
    int id, int row, int waitMs, LineArbiter::Ticket ticket, LineArbiter::ResultHandler done)
{
    const std::optional<quint8> flag = ServoPacket::RequestFlagForRow(row);
    const std::optional<QByteArray> packet
        = flag ? ServoPacket::ReturnRequest(id, *flag) : std::nullopt;
    // A row without a request flag, or an ID the builder refuses, yields no packet and a refused
    // outcome.
    if (!packet)
        return {
            false, QStringLiteral("ID %1 is not a servo ID (1 to 127): nothing was sent.").arg(id)};
    const LineArbiter::Request request {*packet, *flag, id, waitMs, false};
    // The result handler can run after the window is gone; the guard stops the reply being handed
    // on then, while `done` still hears the outcome.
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
    // mRequest records the flag only when the line took the request.
    if (sent)
        mRequest = code;
    return sent;
}

void ServoWin::HandOnReply(int code, const QByteArray &reply)
{
    // Listeners in other windows hear the reply before the read-out window is given it.
    emit ReplyReceived(code, reply);
    ServoWinNeighbours::HandOnReply(code, reply);
}

QMenu *ServoWin::BuildContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ServoWinContextMenu"));
    // One action per baud row, in order, so an action's index is its row in mBaudPM.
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
    // The separator and Scan come after the rate rows, so the count check keeps them from picking
    // a rate.
    if (row >= 0 && row < mBaudPM->count())
        mBaudPM->setCurrentIndex(row);
}

void ServoWin::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = BuildContextMenu();
    // The rate the next connect will use, since its list is never on screen.
    const int current = mBaudPM->currentIndex();
    if (current >= 0 && current < menu->actions().size()) {
        menu->actions().at(current)->setCheckable(true);
        menu->actions().at(current)->setChecked(true);
    }
    ContextMenuChoice(menu, menu->exec(event->globalPos()));
    // Deleted later, once exec has returned and the choice has been applied.
    menu->deleteLater();
    event->accept();
}

void ServoWin::ShowMessage(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ServoWinMessage"));
    MessageText::Fit(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Opened without blocking, and deleted when it closes.
    box->open();
}

void ServoWin::Refuse(const QString &text)
{
    QApplication::beep();
    ShowMessage(text);
}
