/*
 * Qt Test cases that drive the servo window through ServoWinHarness: init starts a harness, and so
 * a window, before each case, and cleanup stops it afterwards. Cases press buttons, set combo text
 * and fire menu commands, then read the window's state, the harness's message list and the packets
 * seen on its bus. The anonymous-namespace helpers split the window's face into pieces: each
 * visible leaf control, plus LED strips grown from dark windows in the board picture.
 * noControlCoversAnother uses those pieces to compare every pair for overlap. Local file URLs are
 * routed to OpenLocal, so a click on the robot page link is recorded in mOpened instead of being
 * opened.
 */
#include "link/ServoWinHarness.h"

#include "Screenshot.h"
#include "shell/MenuBar1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>

#include <algorithm>

namespace {
// Lets cases write packets as spaced hex text such as "FA AF 01 ..." by passing the text to the
// harness's converter.
QByteArray Hex(const char *text)
{
    return ServoWinHarness::Hex(text);
}

// Formats a rectangle for failure messages, e.g. QRect(10, 20, 30, 40) gives "30x40 at 10,20".
QString Shown(const QRect &r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The dark window the board's picture draws around the LED at `led`: every
// dark pixel reached from the LED or from just beside it (its slot may have a
// light rim) without crossing a lighter one.
QRect LedWindow(const QImage &board, const QRect &led)
{
    // A pixel counts as dark when its brightest channel is below 0x30: (0x20, 0x2F, 0x10) is dark,
    // but (0x30, 0, 0) is not.
    auto dark = [&board](QPoint p) {
        const QColor c = board.pixelColor(p);
        return std::max({c.red(), c.green(), c.blue()}) < 0x30;
    };
    // Row-major offset into `seen`, computed in qsizetype rather than int.
    auto index = [&board](QPoint p) { return qsizetype(p.y()) * board.width() + p.x(); };
    // Starting from the LED's own rectangle means the result always contains it, even when no seed
    // turns out to be dark.
    QRect found = led;
    // One flag per pixel, set when a pixel is first looked at, so no pixel is tested or queued
    // twice.
    QList<bool> seen(qsizetype(board.width()) * board.height(), false);
    const QPoint middle = led.center();
    QList<QPoint> todo;
    // The seeds are the LED's centre and four points 3 px beyond its edges, so the fill can begin
    // past a light rim that would block a fill started from the centre.
    for (const QPoint seed :
        {middle, QPoint(led.left() - 3, middle.y()), QPoint(led.right() + 3, middle.y()),
            QPoint(middle.x(), led.top() - 3), QPoint(middle.x(), led.bottom() + 3)}) {
        // Seeds that fall outside the image or are light are dropped; if all five are dropped, the
        // LED's rectangle comes back unchanged.
        if (board.rect().contains(seed) && !seen[index(seed)] && dark(seed)) {
            seen[index(seed)] = true;
            todo.append(seed);
        }
    }
    // Pops from the back, so the fill goes depth first; order does not affect the union it builds.
    while (!todo.isEmpty()) {
        const QPoint p = todo.takeLast();
        // Each dark pixel reached widens the result by one pixel, so the result is the bounding
        // box of the whole connected dark area.
        found |= QRect(p, QSize(1, 1));
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint next = p + step;
            // Only the four direct neighbours are followed, so dark pixels touching only at a
            // corner are not joined.
            if (!board.rect().contains(next) || seen[index(next)])
                continue;
            // The neighbour is marked before the darkness test, so a light pixel is rejected once
            // and never looked at again.
            seen[index(next)] = true;
            if (dark(next))
                todo.append(next);
        }
    }
    return found;
}

// A control's name and, where it shows one, its text.
QString Named(const QWidget *w)
{
    QString text;
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    else if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    // Collapses runs of whitespace and line breaks into single spaces, so a multi-line caption
    // fits on one line of a failure message.
    text = text.simplified();
    // Controls without text are named by objectName alone; the others as name plus quoted text cut
    // to 24 characters, e.g. ConnectBtn "Connect".
    return text.isEmpty() ? w->objectName()
                          : QStringLiteral("%1 \"%2\"").arg(w->objectName(), text.left(24));
}

// A piece of the tester's face that no other may cover: a control, or an
// LED strip, which is its LEDs and the dark window they sit in.
struct FacePiece
{
    QString name;
    QRect place; // in the face's coordinates
    // One widget for a control; for an LED strip, every LED merged into it, in the order found.
    QList<QWidget *> widgets;
};

// The pieces of `face` that are shown on it. The command panel lies beyond its
// edge on purpose and is left out with all it holds.
QList<FacePiece> FacePieces(QWidget *face, const QWidget *panel)
{
    // The LED windows are looked for in the texture of the face's Window brush. An empty image
    // would make every LedWindow call return the LED's own rectangle, which is why
    // noControlCoversAnother checks the texture first.
    const QImage board = face->palette().brush(QPalette::Window).texture().toImage();
    QList<FacePiece> pieces;
    // Breadth-first walk over child widgets, starting at the face itself.
    QList<QWidget *> todo {face};
    while (!todo.isEmpty()) {
        QWidget *parent = todo.takeFirst();
        for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Position mapped into the face's coordinates, so widgets under different parents can
            // be compared directly.
            const QRect place(w->mapTo(face, QPoint(0, 0)), w->size());
            // Skipped widgets are never queued, so leaving out the panel also leaves out
            // everything it holds; windows, hidden widgets and widgets entirely off the face are
            // dropped the same way.
            if (w == panel || w->isWindow() || !w->isVisibleTo(face)
                || !face->rect().intersects(place))
                continue;
            // A leaf has no visible, non-window child widget. Containers are not pieces
            // themselves: they are walked into so their children are looked at.
            const bool leaf
                = std::none_of(w->children().cbegin(), w->children().cend(), [face](QObject *o) {
                      auto *child = qobject_cast<QWidget *>(o);
                      return child && !child->isWindow() && child->isVisibleTo(face);
                  });
            if (!leaf) {
                todo.append(w);
                continue;
            }
            // Each leaf that is not a ledcv becomes a piece of its own.
            if (!qobject_cast<ledcv *>(w)) {
                pieces.append({Named(w), place, {w}});
                continue;
            }
            const QRect window = LedWindow(board, place);
            // An LED joins the first strip whose rectangle meets its window; otherwise it starts a
            // new strip.
            auto strip = std::find_if(pieces.begin(), pieces.end(), [&](const FacePiece &piece) {
                return piece.name.startsWith(QLatin1String("LED strip"))
                    && piece.place.intersects(window);
            });
            if (strip == pieces.end()) {
                pieces.append({QStringLiteral("LED strip"), window, {w}});
                continue;
            }
            // The strip's rectangle grows to cover the new LED's window as well.
            strip->place |= window;
            strip->widgets.append(w);
        }
    }
    // Adds the LED names to each strip's name, e.g. "LED strip (ledb1 ledb2)". Only strips still
    // carry the bare name at this point, so controls are not touched.
    for (FacePiece &piece : pieces) {
        if (piece.name != QLatin1String("LED strip"))
            continue;
        QStringList leds;
        for (const QWidget *led : piece.widgets)
            leds.append(led->objectName());
        piece.name += QStringLiteral(" (%1)").arg(leds.join(QLatin1Char(' ')));
    }
    return pieces;
}

// True when any widget of one piece is an ancestor of any widget of the other; such pairs are not
// counted as covering each other.
bool Related(const FacePiece &a, const FacePiece &b)
{
    for (const QWidget *x : a.widgets) {
        for (const QWidget *y : b.widgets) {
            if (x->isAncestorOf(y) || y->isAncestorOf(x))
                return true;
        }
    }
    return false;
}
} // namespace

// The servo window's frame, link states and board, each case on a new window.
class tst_ServoWin : public QObject
{
    Q_OBJECT

private:
    // Restarted for every case by init and stopped by cleanup; cases that replace the window store
    // the new one in h.win so that cleanup stops it.
    ServoWinHarness h;
    QList<QUrl> mOpened; // what the desktop was asked to open

public slots:
    // Stands in for the desktop's opener of local files.
    void OpenLocal(const QUrl &url) { mOpened.append(url); }

private slots:
    // A false result from Start fails the case with the message shown, before any of its checks
    // run.
    void init() { QVERIFY2(h.Start(), "no pseudo-terminal for the servo bus"); }

    void cleanup() { QVERIFY(h.Stop()); }

    void startsUnconnectedShowingOne()
    {
        QCOMPARE(h.win->Sid(), 1);
        QCOMPARE(h.win->StockID(), 1);
        QCOMPARE(h.win->IDs(), QList<int>({0}));
        QVERIFY(!h.win->IsConnected());
        QCOMPARE(h.win->ConnectBtn()->text(), QStringLiteral("Connect"));
        QVERIFY(!h.win->PagePanel1()->isEnabled());
        QCOMPARE(h.LitLeds(), QStringLiteral("1"));
        QCOMPARE(h.win->ToIdPM()->count(), 127);
        QCOMPARE(h.win->ToIdPM()->currentText(), QStringLiteral("2"));
        QCOMPARE(h.win->BaudPM()->currentText(), QStringLiteral("115200 "));
        QCOMPARE(h.win->AngPM()->count(), 32);
        QCOMPARE(h.win->AngPM()->currentText(), QStringLiteral("\u00B130"));
        QCOMPARE(h.win->DirPM()->currentText(), QStringLiteral("Reverse"));
        QCOMPARE(h.win->RequestPM()->count(), 5);
        QCOMPARE(h.win->Slider1()->value(), 140);
        QCOMPARE(h.win->SliderST()->text(), QStringLiteral("0"));
        QCOMPARE(h.win->PacketEF()->text(), QStringLiteral("FA AF 01 00 1E 02 01 C2 01 DF"));
        QVERIFY(Common::G().ServoWinOpen);
        QCOMPARE(h.win->Content()->size(), QSize(500, 500));
        // The command panel lies outside the board and no key can reach it.
        QVERIFY(h.win->PagePanel1()->isHidden());
        // Every descendant of the hidden panel must refuse focus, so tabbing can never move focus
        // into it.
        for (QWidget *child : h.win->PagePanel1()->findChildren<QWidget *>())
            QCOMPARE(child->focusPolicy(), Qt::NoFocus);
        QVERIFY(SaveScreenshot(h.win->Content(), QStringLiteral("ServoWin.png")));
    }

    // At the default font no piece of the face covers another and no label's
    // text runs out of its label, so every control can be read and clicked whole.
    void noControlCoversAnother()
    {
        QWidget *face = h.win->Content();
        // Without the texture, FacePieces cannot find the dark windows and every strip would
        // shrink to the bare LEDs.
        QVERIFY2(!face->palette().brush(QPalette::Window).texture().isNull(),
            "the board picture is missing, so its LED windows cannot be found");
        // The command panel stays off the face on purpose.
        QVERIFY(!face->rect().intersects(h.win->PagePanel1()->geometry()));
        const QList<FacePiece> pieces = FacePieces(face, h.win->PagePanel1());
        // A single-widget piece is listed by its objectName and a strip by its full name, so the
        // list can be matched against the literal names below.
        QStringList names;
        for (const FacePiece &piece : pieces)
            names.append(
                piece.widgets.size() == 1 ? piece.widgets.first()->objectName() : piece.name);
        // What the check looks at: the face's controls and both LED strips.
        for (const char *name : {"PushButton12", "StaticText1122", "ConnectBtn", "testBtn",
                 "UpDwBtn0", "AllMoveCB", "LED strip (ledb1 ledb2)",
                 "LED strip (leda1 leda2 leda3 leda4 leda5 leda6 leda7 leda8 leda9)"})
            QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(", ")));
        QStringList covered;
        // Each unordered pair is compared once, since j always starts after i.
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            for (qsizetype j = i + 1; j < pieces.size(); ++j) {
                const FacePiece &a = pieces.at(i);
                const FacePiece &b = pieces.at(j);
                // A pair is reported only when the two pieces are unrelated and their rectangles
                // intersect.
                if (!Related(a, b) && a.place.intersects(b.place))
                    covered.append(QStringLiteral("%1 (%2) and %3 (%4)")
                                       .arg(a.name, Shown(a.place), b.name, Shown(b.place)));
            }
        }
        // Nor is a label's text cut at its edges.
        for (const FacePiece &piece : pieces) {
            // Only pieces whose first widget is a QLabel are measured for cut-off text.
            auto *label = qobject_cast<const QLabel *>(piece.widgets.first());
            if (!label)
                continue;
            // Passes the label's alignment and word wrap to the measurement, so the text is laid
            // out the way the label lays it out.
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect text = QFontMetrics(label->font())
                                   .boundingRect(label->contentsRect(), flags, label->text());
            // Text that is wider or taller than the label's contents area gives a bounding box
            // that reaches past it.
            if (!label->contentsRect().contains(text))
                covered.append(QStringLiteral("%1 (%2) and its text (%3)")
                                   .arg(piece.name, Shown(piece.place), Shown(text)));
        }
        // The screenshot is saved before the verdict, so it is also written when overlaps are
        // found.
        QVERIFY(SaveScreenshot(face, QStringLiteral("ServoWin-face.png")));
        QVERIFY2(covered.isEmpty(), qPrintable("overlapping: " + covered.join("; ")));
    }

    // The label at the board's foot names the workbench's own robot page, a
    // file that is there, and a click opens that file.
    void robotPageLinkLeadsToTheRobotPage()
    {
        const QString page = ServoWin::RobotPage();
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
        QCOMPARE(QFileInfo(page).fileName(), QStringLiteral("robot.md"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(
            file.readLine().trimmed(), QByteArray("# Working with the robot: the serial line"));
        QLabel *link = h.win->StaticText1121();
        QVERIFY(link->isVisible());
        QCOMPARE(link->toolTip(), QDir::toNativeSeparators(page));
        // Shortened in the middle where the folder is deep, never at the page's name.
        QVERIFY2(link->text().endsWith(QStringLiteral("/docs/robot.md"))
                || link->text().endsWith(QStringLiteral("/doc/roru/robot.md")),
            qPrintable(link->text()));
        // The part before the first ellipsis (U+2026) must begin the full path in the tooltip,
        // which shows that shortening removed only the middle of the path.
        const QString head = link->text().section(QChar(0x2026), 0, 0);
        QVERIFY2(link->toolTip().startsWith(head), qPrintable(link->text()));
        QVERIFY(!link->text().contains(QLatin1String("http")));

        mOpened.clear();
        // Routes file: URLs from QDesktopServices to the OpenLocal slot, so the click records the
        // URL instead of opening the page.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenLocal");
        // Clicks 4 px in from the left edge at mid-height, a point on the link text.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
        // The handler is removed before the comparison, so a failing check cannot leave it set for
        // later cases.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(mOpened, QList<QUrl>({QUrl::fromLocalFile(page)}));
        QVERIFY(SaveScreenshot(h.win->Content(), QStringLiteral("ServoWin-robot-page.png")));
    }

    void connectsAfterTheDelayAndIgnoresASecondPress()
    {
        // The pseudo-terminal's slave path is stored as the item's data, and that data is what the
        // port combo yields.
        h.win->PortPM()->addItem(QStringLiteral("pty"), h.pty->slavePath());
        h.win->PortPM()->setCurrentIndex(h.win->PortPM()->count() - 1);
        QTest::mouseClick(h.win->ConnectBtn(), Qt::LeftButton);
        // The second press comes before the delay has run out and must change nothing.
        QTest::mouseClick(h.win->ConnectBtn(), Qt::LeftButton);
        // The port is already open, but the window counts as connected only once the delay has
        // passed, which is allowed up to 5000 ms.
        QVERIFY(h.win->Link()->IsOpen());
        QVERIFY(!h.win->IsConnected());
        QTRY_VERIFY_WITH_TIMEOUT(h.win->IsConnected(), 5000);
        QVERIFY(h.Messages().isEmpty());
        QCOMPARE(h.win->ConnectBtn()->text(), QStringLiteral("Disconnect"));
        QVERIFY(h.win->PagePanel1()->isEnabled());
        QCOMPARE(h.win->Link()->BaudRate(), 115200);

        // The spy is created before the clicks so that the Disconnected signal cannot be missed.
        QSignalSpy gone(h.win.data(), &ServoWin::Disconnected);
        QTest::mouseClick(h.win->ConnectBtn(), Qt::LeftButton);
        // As when connecting, the repeated press is ignored, and the port stays open until
        // Disconnected arrives.
        QTest::mouseClick(h.win->ConnectBtn(), Qt::LeftButton);
        QVERIFY(h.win->Link()->IsOpen());
        QVERIFY(gone.wait(5000));
        QVERIFY(!h.win->Link()->IsOpen());
        QCOMPARE(h.win->ConnectBtn()->text(), QStringLiteral("Connect"));
        QVERIFY(!h.win->PagePanel1()->isEnabled());
    }

    // Scan while connected: the list is rebuilt and the port in use stays chosen.
    void aRescanKeepsTheChosenPort()
    {
        QVERIFY(h.Connect());
        // Rescans the port list while the connection is up.
        QTest::mouseClick(h.win->PushButton11(), Qt::LeftButton);
        QCOMPARE(Common::G().SelectedPort, h.pty->slavePath());
        QCOMPARE(h.win->PortPM()->currentData().toString(), h.pty->slavePath());
        QVERIFY(h.win->IsConnected());
    }

    void aPortThatWillNotOpenSaysSo()
    {
        // A path that does not exist, so opening the port fails.
        Common::G().SelectedPort = QStringLiteral("/dev/roru-no-such-device");
        QTest::mouseClick(h.win->ConnectBtn(), Qt::LeftButton);
        QVERIFY(!h.win->IsConnected());
        // The connect delay's timer must not be started after the failed open.
        QVERIFY(!h.win->ConnectedTimer()->isActive());
        QCOMPARE(h.Messages().size(), 1);
        QVERIFY(h.Messages().front().startsWith(QStringLiteral("Open error...")));
    }

    void nothingIsSentWhileNotConnected()
    {
        QVERIFY(!h.win->DoSend(Hex("FA AF 01 00 24 01 01 01 00")));
        QVERIFY(!h.win->DoReturnRequest(3, 3, 0, {}));
        QCOMPARE(h.win->SendProblem(), QStringLiteral("The servo tester is not connected."));
        // Check ID says so too, rather than blame the wiring or a second servo.
        QTest::mouseClick(h.win->PushButton12(), Qt::LeftButton);
        QCOMPARE(h.Messages(), QStringList {QStringLiteral("The servo tester is not connected.")});

        // None of the refused attempts above may reach the bus.
        QVERIFY(h.bus->Packets().isEmpty());
        // TEST/SET is refused while the link is down, and says why as Check ID does.
        h.CloseMessages();
        h.Press(h.win->testBtn());
        h.Release(h.win->testBtn());
        QVERIFY(h.win->Sequencer().IsIdle());
        QCOMPARE(h.Messages(), QStringList {QStringLiteral("The servo tester is not connected.")});
        QVERIFY(h.bus->Packets().isEmpty());
    }

    // Button 0 steps up and button 1 steps down. The lit column shows a number as a tens LED and a
    // units LED, e.g. 29 as "20 9" and 19 as "10 9". IDs wrap within 1..29; 255 and 0 fall outside
    // it.
    void upAndDownStayOnTheBoard_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("lit");
        QTest::newRow("up from 29") << "29" << 0 << 1 << "1";
        QTest::newRow("down from 1") << "1" << 1 << 29 << "20 9";
        QTest::newRow("up from 9") << "9" << 0 << 10 << "10";
        QTest::newRow("down from 20") << "20" << 1 << 19 << "10 9";
        QTest::newRow("up from the broadcast ID") << "255" << 0 << 1 << "1";
        QTest::newRow("down from 0") << "0" << 1 << 29 << "20 9";
    }

    void upAndDownStayOnTheBoard()
    {
        QFETCH(QString, from);
        QFETCH(int, button);
        QFETCH(int, to);
        QFETCH(QString, lit);
        h.win->ServoIdCB()->setEditText(from);
        h.Press(h.win->UpDwBtn(button));
        // While the button is held it shows no picture, and the picture comes back on release.
        QVERIFY(!h.win->UpDwBtn(button)->ShowsPicture());
        h.Release(h.win->UpDwBtn(button));
        QVERIFY(h.win->UpDwBtn(button)->ShowsPicture());
        QCOMPARE(h.win->StockID(), to);
        QCOMPARE(h.win->Sid(), to);
        QCOMPARE(h.win->ServoIdCB()->currentText(), QString::number(to));
        QCOMPARE(h.LitLeds(), lit);
    }

    // A number the board cannot show leaves it dark, never showing another number.
    void ledsShowNoNumberOutsideTheBoard()
    {
        // Before each out-of-range value, 15 ("10 5") is lit, so an empty result shows that the
        // new value cleared the LEDs rather than that they were already dark.
        for (int n : {30, 127, -1, 256}) {
            h.win->LEDONOFF(15);
            QCOMPARE(h.LitLeds(), QStringLiteral("10 5"));
            h.win->LEDONOFF(n);
            QCOMPARE(h.LitLeds(), QString());
        }
        h.win->LEDONOFF(0);
        QCOMPARE(h.LitLeds(), QString());
        QVERIFY(h.win->leda(0)->On());
    }

    // A check cut short by the loss leaves the stored ID selected, not 255.
    void aVanishingDeviceDisconnects()
    {
        h.bus->AddServo(1);
        // With the servo silent, the Check ID started below never finishes, and the window stays
        // at the broadcast ID 255 while it waits.
        h.bus->SetSilent(true);
        QVERIFY(h.Connect());
        // Stores 6 as the ID that the window must fall back to once the check is cut short.
        h.StoreId(6);
        QTest::mouseClick(h.win->PushButton12(), Qt::LeftButton);
        QCOMPARE(h.win->Sid(), 255);
        QSignalSpy gone(h.win.data(), &ServoWin::Disconnected);
        // Takes the device away while the check is still waiting.
        h.bus->Vanish();
        QVERIFY(gone.wait(3000));
        QVERIFY(!h.win->IsConnected());
        QVERIFY(!h.win->Link()->IsOpen());
        QCOMPARE(h.win->ConnectBtn()->text(), QStringLiteral("Connect"));
        QVERIFY(!h.win->PagePanel1()->isEnabled());
        QCOMPARE(h.Messages().size(), 1);
        // After the loss, sends are refused and no sequence is left running.
        QVERIFY(!h.win->DoSend(Hex("FA AF 01 20 FF 00 00 00")));
        QVERIFY(h.win->Sequencer().IsIdle());
        QCOMPARE(h.win->Sid(), 6);
        QCOMPARE(h.win->ServoIdCB()->currentText(), QStringLiteral("6"));
        QCOMPARE(h.LitLeds(), QStringLiteral("6"));
    }

    // The accessor never hands out a window that is closing.
    void aClosingWindowIsNotHandedOut()
    {
        // A QPointer becomes null once its object is deleted, so it shows whether close deleted
        // the window at once.
        QPointer<ServoWin> closing = h.win;
        h.win->close();
        QVERIFY(closing); // not deleted yet
        QVERIFY(!ServoWin::IfOpen());
        // Get opens a new window; storing it in h.win makes cleanup stop the new window and not
        // the closed one.
        h.win = ServoWin::Get();
        QVERIFY(h.win != closing);
    }

    void contextMenuPicksTheRateOrScans()
    {
        QMenu *menu = h.win->BuildContextMenu();
        const QList<QAction *> actions = menu->actions();
        // Nine entries: the one at 7 is a separator and the one at 8 is Scan; entries 5 and 6
        // choose baud rates.
        QCOMPARE(actions.size(), 9);
        QVERIFY(actions.at(7)->isSeparator());
        QCOMPARE(actions.at(8)->text(), QStringLiteral("Scan"));
        h.win->ContextMenuChoice(menu, actions.at(5));
        QCOMPARE(h.win->BaudPM()->currentText(), QStringLiteral("57600"));
        // A null choice, as when the menu is dismissed, leaves the rate chosen before, at index 5.
        h.win->ContextMenuChoice(menu, nullptr);
        QCOMPARE(h.win->BaudPM()->currentIndex(), 5);
        h.win->ContextMenuChoice(menu, actions.at(6));
        QCOMPARE(h.win->BaudPM()->currentText(), QStringLiteral("115200 "));
        // The case deletes the menu it got from BuildContextMenu.
        delete menu;
    }

    void fileCloseClosesItAndTheReadOutWindow()
    {
        // Opens the read-out window so the case can check that FileClose takes it down as well.
        ServoReturnWin::Get();
        QApplication::setActiveWindow(h.win);
        // Waits until the servo window really is the active one before dispatching FileClose.
        QTRY_COMPARE(QApplication::activeWindow(), h.win.data());
        QVERIFY(MenuBar1::Get()->Dispatch(QStringLiteral("FileClose")));
        // Runs pending deferred deletions now, so windows closed with deleteLater are gone before
        // the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ServoWin::IfOpen());
        // The read-out window may still exist after FileClose, but if it does it must be hidden.
        QVERIFY(!ServoReturnWin::IfOpen() || !ServoReturnWin::IfOpen()->isVisible());
        QVERIFY(!Common::G().ServoWinOpen);
    }

    void closingReleasesThePort()
    {
        QVERIFY(h.Connect());
        h.win->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ServoWin::IfOpen());
        QVERIFY(!Common::G().ServoWinOpen);
        ServoWin *fresh = ServoWin::Get();
        h.win = fresh;
        QVERIFY(!fresh->IsConnected());
        // A second window connecting to the same pty shows that closing the first one released the
        // port.
        QVERIFY(h.Connect());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(tst_ServoWin)
#include "tst_ServoWin.moc"
