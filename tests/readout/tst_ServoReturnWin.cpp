/*
 * Tests ServoReturnWin, a window that shows decoded servo replies in 26 value labels (16 ROM, 4
 * RAM 30-41, 6 RAM 42-59) under a shared menu bar. Get creates and shows the single window or
 * returns the open one, IfOpen returns it only while it is open, and closing schedules its
 * deletion. So init installs a recording angle hand-off, and cleanup closes the window, flushes
 * deferred deletes and clears the hand-off. DoSetData takes a code and reply and fills labels; it
 * also keeps the last servo ID and, for a RAM 42-59 reply from the head of the read-back queue,
 * pops that ID and hands the present position on.
 */
#include "readout/ServoReturnWin.h"

#include "Screenshot.h"
#include "readout/WorkedReplies.h"
#include "shell/MenuBar1.h"

#include <QLabel>
#include <QMenuBar>
#include <QtTest>

#include <array>

namespace {

using namespace WorkedReplies;

// RAM 42-59 of servo `id` with the present position 0x012C (30.0 degrees).
QByteArray PresentReply(int id)
{
    // The data decodes to 30deg, 100ms, -10deg/sec, 288mA, 33C and 7.76V; the final 00 is
    // overwritten by the checksum below.
    QByteArray reply = Hex("FD DF 00 09 2A 12 01"
                           " 2C 01 0A 00 F6 FF 20 01 21 00 08 03 00 00 00 00 00 00 00");
    reply[2] = static_cast<char>(id);
    // The checksum is the XOR of every byte from the ID at index 2 through the last data byte, so
    // it follows whatever id is written in.
    char sum = 0;
    for (int i = 2; i < reply.size() - 1; ++i)
        sum = static_cast<char>(sum ^ reply[i]);
    reply[reply.size() - 1] = sum;
    return reply;
}

QList<QLabel *> ValueLabels(ServoReturnWin *w)
{
    // This order matches kPlaceholders and the decoder's field order, so whole lists can be
    // compared.
    QList<QLabel *> labels;
    for (int i = 0; i < 16; ++i)
        labels << w->ROMLv(i);
    for (int i = 0; i < 4; ++i)
        labels << w->RAM30Lv(i);
    for (int i = 0; i < 6; ++i)
        labels << w->RAM42Lv(i);
    return labels;
}

QStringList TextsOf(const QList<QLabel *> &labels)
{
    QStringList texts;
    for (QLabel *l : labels)
        texts << l->text();
    return texts;
}

QStringList AllTexts(ServoReturnWin *w)
{
    // findChildren is recursive, so this covers captions as well as value labels inside the
    // content widget.
    return TextsOf(w->findChildren<QLabel *>());
}

// Texts of a fresh window in ValueLabels order; their units differ from the decoder's, e.g. "? mV"
// where decoded volts read "V".
const QStringList kPlaceholders {"model ?", "ver ?", "ID ?", "?", "? bps", "? ms", "?", "?", "? C",
    "?", "?ms", "?", "?", "?", "?", "?", "?", "? ms", "? %", "?", "?", "? ms", "? deg/sec", "? mA",
    "? C", "? mV"};

void CloseAndDelete(ServoReturnWin *w)
{
    // IfOpen returns null when no window is open.
    if (!w)
        return;
    w->close();
    // close only schedules deletion; sending DeferredDelete events deletes the window now, so the
    // next Get builds a fresh one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_ServoReturnWin : public QObject
{
    Q_OBJECT

    QList<std::pair<int, int>> mHandedOff;

private slots:
    void init()
    {
        // mHandedOff collects the (servo ID, angle in tenths of a degree) pairs passed to the
        // hand-off.
        mHandedOff.clear();
        ServoReturnWin::SetAngleHandOff([this](int id, int angle) {
            mHandedOff.append({id, angle});
        });
    }

    void cleanup()
    {
        CloseAndDelete(ServoReturnWin::IfOpen());
        // Clearing the hand-off keeps a lambda bound to this fixture from being called after the
        // test.
        ServoReturnWin::SetAngleHandOff({});
    }

    // Releases the shared menu bar once all windows are gone.
    void cleanupTestCase() { MenuBar1::Release(); }

    void freshWindowShowsPlaceholders()
    {
        ServoReturnWin *w = ServoReturnWin::Get();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Return"));
        QCOMPARE(TextsOf(ValueLabels(w)), kPlaceholders);
        QCOMPARE(w->LastID(), 0);
        QVERIFY(w->RequestAngle().isEmpty());
        // 56 counts captions as well as the 26 value labels; the indices 16, -1 and 6 are just
        // past each group and must give nullptr.
        QCOMPARE(w->findChildren<QLabel *>().size(), 56);
        QCOMPARE(w->ROMLv(16), nullptr);
        QCOMPARE(w->RAM30Lv(-1), nullptr);
        QCOMPARE(w->RAM42Lv(6), nullptr);
        QCOMPARE(ServoReturnWin::Get(), w);
    }

    // The shared menus sit above the content, which keeps its fixed size.
    void menuBarAboveFixedContent()
    {
        ServoReturnWin *w = ServoReturnWin::Get();
        auto *bar = w->findChild<QMenuBar *>("MenuBar1");
        QVERIFY(bar);
        QCOMPARE(bar->actions().size(), 3);
        auto *content = w->findChild<QWidget *>("mContent");
        QCOMPARE(content->size(), QSize(460, 450));
        // The content's top edge must be at or below the bar's bottom edge.
        QVERIFY(content->geometry().top() >= bar->geometry().bottom());
        QCOMPARE(w->ROMLv(0)->parentWidget(), content);
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());
    }

    void labelsStayInsideAndApart()
    {
        ServoReturnWin *w = ServoReturnWin::Get();
        // Label geometry is relative to the content widget, so the content rectangle is taken at
        // the origin.
        const QRect content(0, 0, 460, 450);
        for (QLabel *a : w->findChildren<QLabel *>()) {
            QVERIFY2(content.contains(a->geometry()), qPrintable(a->objectName()));
            QCOMPARE(a->height(), 20);
        }
        const QList<QLabel *> values = ValueLabels(w);
        for (QLabel *a : values) {
            for (QLabel *b : values) {
                if (a != b)
                    QVERIFY2(!a->geometry().intersects(b->geometry()),
                        qPrintable(a->objectName() + " / " + b->objectName()));
            }
        }
        // Captions of one column end at one line, just left of their values.
        QCOMPARE(w->findChild<QLabel *>("Label5")->geometry().right() + 1, 146);
        // QRect::right() is x + width - 1, so adding 1 gives the first pixel past the caption.
        QCOMPARE(w->findChild<QLabel *>("Label27")->geometry().right() + 1, 147);
        QCOMPARE(w->findChild<QLabel *>("Label48")->geometry().right() + 1, 348);
        QCOMPARE(w->ROMLv(2)->geometry(), QRect(158, 73, 80, 20));
        QCOMPARE(w->RAM42Lv(5)->geometry(), QRect(360, 274, 80, 20));
    }

    void replyFillsLabelsOfAHiddenWindow()
    {
        ServoReturnWin *w = ServoReturnWin::Get();
        w->hide();
        // Captions are read before and after, to show DoSetData changes only value labels.
        const QStringList captionsBefore
            = TextsOf(w->findChildren<QLabel *>(QRegularExpression("^Label")));
        QVERIFY(!captionsBefore.isEmpty());

        w->DoSetData(3, Hex(kRomReply));
        w->DoSetData(5, Hex(kRamReply));

        QCOMPARE(TextsOf(ValueLabels(w)),
            (QStringList {"501", "18", "5", "Reverse", "115200bps", "100\u00B5s", "-100", "100",
                "80C", "1", "0.05sec", "0.2deg", "1.5deg", "1deg", "2deg", "3%", "45deg", "400ms",
                "100%", "ON", "-20deg", "100ms", "45deg/sec", "150mA", "35C", "7.4V"}));
        // Filling labels must not show the hidden window or replace it.
        QVERIFY(w->isHidden());
        QCOMPARE(ServoReturnWin::Get(), w);
        QCOMPARE(TextsOf(w->findChildren<QLabel *>(QRegularExpression("^Label"))), captionsBefore);
    }

    void partialAreaKeepsOtherLabels()
    {
        ServoReturnWin *w = ServoReturnWin::Get();
        w->DoSetData(3, Hex(kRomReply));
        // A code 7 reply from servo 5: address 22 holds 9 and address 23 holds 0xFA = 250, giving
        // ROM9 "9" and ROM10 "2.5sec", while ROM0 and ROM2 keep their kRomReply texts and RAM
        // stays at its placeholder.
        QByteArray rom20 = Hex("FD DF 05 07 14 0A 01 00 00 09 FA 00 00 00 00 00 00 00");
        w->DoSetData(7, rom20);
        QCOMPARE(w->ROMLv(0)->text(), QString("501"));
        QCOMPARE(w->ROMLv(2)->text(), QString("5"));
        QCOMPARE(w->ROMLv(9)->text(), QString("9"));
        QCOMPARE(w->ROMLv(10)->text(), QString("2.5sec"));
        QCOMPARE(w->RAM30Lv(0)->text(), QString("?"));
    }

    void servoIdIsKeptForTheIdCheck()
    {
        ServoReturnWin *w = ServoReturnWin::Get();
        w->DoSetData(3, Hex(kRomReply));
        QCOMPARE(w->LastID(), 5);
        QCOMPARE(w->ROMLv(2)->text(), QString("5"));

        // Resetting clears the kept ID to 0 and restores the "ID ?" placeholder.
        w->ResetServoID();
        QCOMPARE(w->LastID(), 0);
        QCOMPARE(w->ROMLv(2)->text(), QString("ID ?"));

        // Areas without address 4 leave the ID alone.
        w->DoSetData(3, Hex(kRomReply));
        // These replies carry reply IDs 9, yet LastID stays 5, since only address 4 sets it.
        w->DoSetData(9, PresentReply(9));
        w->DoSetData(7, Hex("FD DF 09 07 14 0A 01 00 00 01 00 00 00 00 00 00 00 1D"));
        QCOMPARE(w->LastID(), 5);
    }

    void malformedReplyChangesNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");

        // Cuts the 38-byte ROM reply to 30 bytes and the 26-byte present reply to 25; codes 0, 1
        // and 12 are not known to the decoder.
        QTest::newRow("ROM reply without its last bytes") << 3 << Hex(kRomReply).left(30);
        QTest::newRow("present reply cut before the checksum") << 9 << PresentReply(3).left(25);
        QTest::newRow("header only") << 9 << Hex("FD DF");
        QTest::newRow("empty") << 5 << QByteArray();
        QTest::newRow("code 0") << 0 << Hex(kRomReply);
        QTest::newRow("code 1") << 1 << Hex(kRomReply);
        QTest::newRow("code 12") << 12 << Hex(kRamReply);
    }

    void malformedReplyChangesNothing()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, reply);

        ServoReturnWin *w = ServoReturnWin::Get();
        // The code 5 reply holds no address 4, so LastID is still 0 before the bad reply arrives.
        w->DoSetData(5, Hex(kRamReply));
        w->SetRequestAngle({3, 7});
        const QStringList before = AllTexts(w);

        w->DoSetData(code, reply);

        QCOMPARE(AllTexts(w), before);
        QCOMPARE(w->RequestAngle(), (QList<int> {3, 7}));
        QCOMPARE(w->LastID(), 0);
        QVERIFY(mHandedOff.isEmpty());
    }

    void readBackQueue_data()
    {
        QTest::addColumn<QList<int>>("queue");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("replyId");
        QTest::addColumn<QList<int>>("queueAfter");
        QTest::addColumn<bool>("handedOff");

        QTest::newRow("empty queue: labels only")
            << QList<int> {} << 9 << 3 << QList<int> {} << false;
        QTest::newRow("head answers") << QList<int> {3, 7} << 9 << 3 << QList<int> {7} << true;
        QTest::newRow("last servo answers") << QList<int> {7} << 9 << 7 << QList<int> {} << true;
        QTest::newRow("another servo answers")
            << QList<int> {3, 7} << 9 << 7 << QList<int> {3, 7} << false;
        QTest::newRow("RAM 30-59 reply of the head")
            << QList<int> {3, 7} << 5 << 3 << QList<int> {3, 7} << false;
    }

    void readBackQueue()
    {
        QFETCH(QList<int>, queue);
        QFETCH(int, code);
        QFETCH(int, replyId);
        QFETCH(QList<int>, queueAfter);
        QFETCH(bool, handedOff);

        ServoReturnWin *w = ServoReturnWin::Get();
        w->SetRequestAngle(queue);
        QByteArray reply = PresentReply(replyId);
        // A code 5 reply gets its ID by overwriting frame byte 2; it holds the present position
        // too, yet neither pops nor hands off.
        if (code == 5)
            reply = Hex(kRamReply).replace(2, 1, QByteArray(1, char(replyId)));

        w->DoSetData(code, reply);

        QCOMPARE(w->RequestAngle(), queueAfter);
        QCOMPARE(mHandedOff.isEmpty(), !handedOff);
        if (handedOff)
            QCOMPARE(mHandedOff, (QList<std::pair<int, int>> {{replyId, 300}}));
        // The labels are filled whether or not the queue moves.
        QVERIFY(w->RAM42Lv(0)->text() != QString("?"));
    }

    // The pose window may end the read-back from inside the hand-off.
    void handOffMayReplaceItselfAndCloseTheWindow()
    {
        // QPointer becomes null when the window is deleted, so isNull shows the close inside the
        // hand-off led to deletion.
        QPointer<ServoReturnWin> w = ServoReturnWin::Get();
        int calls = 0;
        // Big enough to live on the heap, so running on after the reset would be caught.
        const std::array<int, 16> marks {1};
        // The hand-off clears itself and closes the window while DoSetData is still running.
        ServoReturnWin::SetAngleHandOff([&calls, marks](int, int) {
            ServoReturnWin::SetAngleHandOff({});
            ServoReturnWin::IfOpen()->close();
            calls += marks[0];
        });
        w->SetRequestAngle({3, 7});
        w->DoSetData(9, PresentReply(3));
        // A count of 1 shows the hand-off ran exactly once and reached its last line.
        QCOMPARE(calls, 1);
        QCOMPARE(ServoReturnWin::IfOpen(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void closingDropsTextsAndQueue()
    {
        QPointer<ServoReturnWin> first = ServoReturnWin::Get();
        first->DoSetData(3, Hex(kRomReply));
        first->SetRequestAngle({3, 7});

        first->close();
        // IfOpen is null as soon as the window closes, before the deferred delete runs.
        QCOMPARE(ServoReturnWin::IfOpen(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        // The new window starts with placeholders, an empty queue and ID 0, so nothing carries
        // over from the closed one.
        ServoReturnWin *second = ServoReturnWin::Get();
        QVERIFY(second->isVisible());
        QCOMPARE(TextsOf(ValueLabels(second)), kPlaceholders);
        QVERIFY(second->RequestAngle().isEmpty());
        QCOMPARE(second->LastID(), 0);
    }

    // Wide texts the decoder writes must not be cut in their 80-pixel boxes.
    void widestTextsFit()
    {
        ServoReturnWin *w = ServoReturnWin::Get();
        // Extreme values chosen to give the widest texts each field can show.
        w->DoSetData(3,
            Hex("FD DF 1A 03 00 1E 01"
                " A1 FF FF 00 FF 01 09 FF 00 80 00 80 00 00 00 80"
                " 00 00 00 00 00 00 FF FF FF FF FF FF 00 80 00"));
        w->DoSetData(5,
            Hex("FD DF 1A 05 1E 1E 01"
                " 00 80 00 80 00 FF 02 00 00 00 00 00 00 80 00 80"
                " F1 D8 00 80 00 80 00 80 00 00 00 00 00 00 00"));
        // Bytes "F1 D8" at address 46 are 0xD8F1 = -9999.
        QCOMPARE(w->RAM42Lv(2)->text(), QString("-9999deg/sec"));
        for (QLabel *l : ValueLabels(w)) {
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                qPrintable(l->objectName() + ": " + l->text()));
        }
        // Saves one screenshot of the widest texts, then one of a fresh window filled from the
        // worked replies.
        QVERIFY(SaveScreenshot(w, QStringLiteral("ServoReturnWin-widest.png")));
        CloseAndDelete(w);

        w = ServoReturnWin::Get();
        w->DoSetData(3, Hex(kRomReply));
        w->DoSetData(5, Hex(kRamReply));
        QVERIFY(SaveScreenshot(w, QStringLiteral("ServoReturnWin.png")));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(tst_ServoReturnWin)
#include "tst_ServoReturnWin.moc"
