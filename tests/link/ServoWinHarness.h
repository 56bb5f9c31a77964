#pragma once

#include "common/Common.h"
#include "link/PictureButton.h"
#include "link/ServoLink.h"
#include "link/ServoWin.h"
#include "link/ledcv.h"
#include "readout/ServoReturnWin.h"
#include "shell/MessageText.h"
#include "support/PtyPair.h"
#include "support/ServoBusModel.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The servo window on a pseudo-terminal with the servo-bus model behind it.
class ServoWinHarness
{
public:
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<ServoBusModel> bus;
    QPointer<ServoWin> win;

    static QByteArray Hex(const char *text)
    {
        return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    }

    // Fails (never skips) when no pseudo-terminal can be had.
    bool Start()
    {
        Common::ResetGlobals();
        pty = std::make_unique<PtyPair>();
        if (!pty->ok()) {
            qWarning("%s", qPrintable(pty->error()));
            return false;
        }
        bus = std::make_unique<ServoBusModel>(*pty);
        win = ServoWin::Get();
        return win != nullptr;
    }

    bool Stop()
    {
        CloseMessages();
        if (win)
            win->close();
        if (ServoReturnWin *readOut = ServoReturnWin::IfOpen())
            readOut->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bus.reset();
        pty.reset();
        return !ServoWin::IfOpen();
    }

    // Picks the pseudo-terminal in the port list and presses Connect.
    bool Connect()
    {
        win->PortPM()->addItem(QStringLiteral("pty"), pty->slavePath());
        win->PortPM()->setCurrentIndex(win->PortPM()->count() - 1);
        if (Common::G().SelectedPort != pty->slavePath())
            return false;
        QTest::mouseClick(win->ConnectBtn(), Qt::LeftButton);
        return QTest::qWaitFor([this] { return win->IsConnected(); }, 5000);
    }

    // The packets the bus has read once it has read `count` of them (or after a wait).
    QList<QByteArray> WaitForPackets(int count)
    {
        if (!QTest::qWaitFor([&] { return bus->Packets().size() >= count; }, 8000))
            qWarning("the bus read fewer packets than awaited");
        QList<QByteArray> packets;
        for (const ServoBusModel::Packet &packet : bus->Packets())
            packets.append(packet.bytes);
        return packets;
    }

    QStringList Messages() const
    {
        QStringList texts;
        for (QMessageBox *box : win->findChildren<QMessageBox *>("ServoWinMessage"))
            texts.append(MessageText::Whole(box));
        return texts;
    }

    void CloseMessages()
    {
        if (!win)
            return;
        for (QMessageBox *box : win->findChildren<QMessageBox *>("ServoWinMessage"))
            delete box;
    }

    QString LitLeds() const
    {
        QStringList lit;
        for (int i = 1; i <= 2; ++i) {
            if (win->ledb(i)->ShowsLight())
                lit.append(QString::number(i * 10));
        }
        for (int i = 1; i <= 9; ++i) {
            if (win->leda(i)->ShowsLight())
                lit.append(QString::number(i));
        }
        return lit.join(QLatin1Char(' '));
    }

    // Makes `n` (1..29) the stored and selected ID as the board does: Up from the ID below.
    void StoreId(int n)
    {
        win->ServoIdCB()->setEditText(QString::number(n == 1 ? 29 : n - 1));
        Click(win->UpDwBtn(0));
    }

    // The window's clock for long presses, moved on by the test instead of
    // waited for (milliseconds).
    qint64 nowMs = 0;
    void UseOwnClock()
    {
        win->SetClock([this] { return nowMs; });
    }

    // Presses the button and holds it for `ms` on the window's clock (see
    // UseOwnClock); true once the button has said it is held at that time.
    bool PressFor(PictureButton *button, qint64 ms)
    {
        Press(button);
        return HoldFor(button, ms);
    }
    bool HoldFor(PictureButton *button, qint64 ms)
    {
        nowMs += ms;
        // Heard after the window's own handler, which has then seen the new time.
        QSignalSpy held(button, &PictureButton::Held);
        return held.wait();
    }
    // A press of exactly 120 ticks of 1/60 s, and one just long enough to set
    // the ID on release.
    static constexpr qint64 kLongPressLimitMs = ServoWin::kLongPressTicks * 1000 / 60;
    static constexpr qint64 kLongPressMs = (ServoWin::kLongPressTicks + 1) * 1000 / 60 + 1;

    static void Press(PictureButton *button)
    {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    }
    static void Release(PictureButton *button)
    {
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    }
    static void Click(PictureButton *button)
    {
        Press(button);
        Release(button);
    }
};
