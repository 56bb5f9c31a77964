/*
 * Drives the pose window end to end while no servo link is connected. Before the run the globals
 * are reset and pointed at a temporary documents folder. Before each test the home pose and
 * clipboard are restored and PoseWin::Get opens the single window; after each test every note and
 * window is closed and deferred deletes are flushed, so the next test gets a new window. Tests act
 * through the window's accessors and the PoseTestKit helpers. They check layout, slider ranges,
 * arrow steps, neck coupling, copy and paste of the Move text, saving home, mirror menus and the
 * notes shown for sends.
 */
#include "pose/PoseTestKit.h"

#include "Screenshot.h"
#include "app/ToolWindows.h"
#include "common/Common.h"
#include "link/ServoWin.h"
#include "pose/PoseUpDown.h"
#include "pose/RobotCanvas.h"
#include "pose/SaveHomeButton.h"
#include "readout/ServoReturnWin.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/Pictures.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace PoseTestKit;

class tst_PoseWin : public QObject
{
    Q_OBJECT

private:
    // Each run writes into this temporary folder, which is removed along with the test object; the
    // home file that saveHome expects lies under it.
    QTemporaryDir mDocuments;
    // Set by init for each test; tests that close the window either fetch a new one or stop using
    // this pointer.
    PoseWin *mWin = nullptr;

    // The arrow widgets are 13 by 23 pixels, so y 4 lands in the upper arrow and y 19 in the
    // lower; the modifiers pick the step size.
    void ClickArrow(PoseUpDown *arrows, bool up, Qt::KeyboardModifiers modifiers)
    {
        QTest::mouseClick(arrows, Qt::LeftButton, modifiers, QPoint(6, up ? 4 : 19));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDocuments.isValid());
        // Globals are reset, the documents folder is pointed at the temporary one, and only then
        // initialised, so the run starts from known state away from the real documents folder.
        Common::ResetGlobals();
        Common::OverrideDocumentsFolder(mDocuments.path());
        Common::InitGlobals();
        // Expected values in this file are worked out from kDirections, so they only hold if the
        // window uses the same directions.
        QCOMPARE(Common::G().ServoDirection, kDirections);
    }

    void init()
    {
        // Restored before each test because saveHome and savedNeckPoseSurvivesOpening change the
        // home pose a new window starts from.
        Common::G().HomePosition = kHome;
        // An empty clipboard keeps one test's copy from feeding the next test's paste.
        QApplication::clipboard()->clear();
        // Get returns the open window or builds one; waiting for exposure makes geometry,
        // activation and clicks reliable.
        mWin = PoseWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(mWin));
    }

    void cleanup()
    {
        // Notes left by a test are closed first, then every window a test may have opened.
        CloseNotes();
        if (PoseWin *w = PoseWin::IfOpen())
            w->close();
        if (ServoWin *s = ServoWin::IfOpen())
            s->close();
        if (ServoReturnWin *r = ServoReturnWin::IfOpen())
            r->close();
        // Closed windows only disappear once deferred deletes run; flushing them here lets the
        // next Get build a fresh window, which the check below confirms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!PoseWin::IfOpen());
    }

    void cleanupTestCase()
    {
        // The menu bar and pictures outlive single windows, so they are released once at the end
        // of the run.
        MenuBar1::Release();
        Pictures::Release();
    }

    void freshWindow()
    {
        QCOMPARE(mWin->windowTitle(), QString("POSE"));
        QCOMPARE(mWin->findChild<QWidget *>("PoseWinContent")->size(), QSize(850, 600));
        QVERIFY(Common::G().PoseWinOpen);
        for (int i = 0; i < 24; ++i) {
            const int id = i + 1;
            QCOMPARE(mWin->ServoCB(i)->text(), QString::number(id));
            // IDs 2 to 21 start checked; IDs 1, 22, 23 and 24 do not.
            QCOMPARE(mWin->ServoCB(i)->isChecked(), id >= 2 && id <= 21);
            QCOMPARE(mWin->ServoLV(i)->text(), QString::number(kHome[size_t(i)]));
            QCOMPARE(SliderAngle(mWin, id), kHome[size_t(i)]);
        }
        // Indexes past the last row return null, and there is one Home button and two torque
        // buttons, 0 for OFF and 1 for ON.
        QVERIFY(!mWin->ServoCB(24) && !mWin->ServoSL(-1) && !mWin->HomePB(1) && !mWin->TorquePB(2));
        QCOMPARE(mWin->TorquePB(1)->text(), QString("ON"));
        QCOMPARE(mWin->TorquePB(0)->text(), QString("OFF"));
        QCOMPARE(mWin->mvtEF()->count(), 10);
        QCOMPARE(mWin->mvtEF()->itemText(0), QString("100"));
        QCOMPARE(mWin->mvtEF()->itemText(9), QString("1000"));
        QCOMPARE(mWin->mvtEF()->currentText(), QString("400"));
        QVERIFY(!mWin->AutoApply()->isChecked());
        QCOMPARE(mWin->TrqLv()->text(), QString("Torque: OFF"));
        QVERIFY(mWin->TrqLv()->font().bold());
        QCOMPARE(mWin->NeckUDSL()->value(), 0);
        QVERIFY(mWin->NeckUDSL()->isEnabled() && mWin->NeckUDUD()->isEnabled());
        QVERIFY(!mWin->Timer1()->isActive());
        QVERIFY(!mWin->Line1()->isVisible());
        // Timer1 runs at 10 ms and Timer2, the one the neck checks wait on, at 100 ms.
        QCOMPARE(mWin->Timer1()->interval(), 10);
        QCOMPARE(mWin->Timer2()->interval(), 100);
        // Every widget with a tooltip is gathered by object name and sorted, so exactly these
        // three buttons must carry one, in any order.
        QStringList tipped;
        for (QWidget *w : mWin->findChildren<QWidget *>()) {
            if (!w->toolTip().isEmpty())
                tipped << w->objectName();
        }
        tipped.sort();
        QCOMPARE(tipped, (QStringList {"ApplyPB", "ReadAnglePB", "SetMovePB"}));
    }

    void rowGeometry_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QRect>("cb");
        QTest::addColumn<QRect>("sl");
        QTest::addColumn<QRect>("lv");
        QTest::addColumn<QRect>("ud");
        QTest::newRow("ID 1, bottom left") << 0 << QRect(30, 554, 40, 20) << QRect(70, 554, 120, 23)
                                           << QRect(225, 554, 35, 20) << QRect(200, 554, 13, 23);
        // Offsets differ by row: ID 13's and ID 23's labels sit 2 pixels below their check boxes
        // and ID 14's arrows 1 pixel below, so each case pins all four rectangles.
        QTest::newRow("ID 13, right column")
            << 12 << QRect(595, 70, 40, 20) << QRect(640, 70, 120, 23) << QRect(795, 72, 35, 20)
            << QRect(770, 70, 13, 23);
        QTest::newRow("ID 14, arrows lower")
            << 13 << QRect(30, 70, 40, 20) << QRect(70, 70, 120, 23) << QRect(225, 70, 35, 20)
            << QRect(200, 71, 13, 23);
        QTest::newRow("ID 23, below the picture")
            << 22 << QRect(308, 557, 40, 20) << QRect(353, 557, 120, 23) << QRect(508, 559, 35, 20)
            << QRect(483, 557, 13, 23);
    }
    void rowGeometry()
    {
        QFETCH(int, index);
        QFETCH(QRect, cb);
        QFETCH(QRect, sl);
        QFETCH(QRect, lv);
        QFETCH(QRect, ud);
        QCOMPARE(mWin->ServoCB(index)->geometry(), cb);
        QCOMPARE(mWin->ServoSL(index)->geometry(), sl);
        QCOMPARE(mWin->ServoLV(index)->geometry(), lv);
        QCOMPARE(mWin->ServoUD(index)->geometry(), ud);
    }

    void sliderRangesAtOpen_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // IDs without fixed limits keep the full 0..3000 travel; ID 14 takes the neck table row
        // for ID 15 at its home angle 0, and ID 15's 1280..1580 stands for angles -220 to 80.
        QTest::newRow("ID 1 keeps the full travel") << 1 << 0 << 3000;
        QTest::newRow("ID 3") << 3 << 530 << 2470;
        QTest::newRow("ID 4") << 4 << 350 << 1820;
        QTest::newRow("ID 14 as for ID 15 at 0") << 14 << 1090 << 1770;
        QTest::newRow("ID 15") << 15 << 1280 << 1580;
        QTest::newRow("ID 21") << 21 << 600 << 1550;
        QTest::newRow("ID 24") << 24 << 0 << 3000;
    }
    void sliderRangesAtOpen()
    {
        QFETCH(int, id);
        QFETCH(int, min);
        QFETCH(int, max);
        QCOMPARE(mWin->ServoSL(id - 1)->minimum(), min);
        QCOMPARE(mWin->ServoSL(id - 1)->maximum(), max);
    }

    // A saved neck pose beyond the range ID 14 has while ID 15 stands at 0 must
    // still come back whole when the window opens.
    void savedNeckPoseSurvivesOpening()
    {
        // Closing and flushing deletes makes the following Get build a new window from the changed
        // home pose.
        mWin->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Common::G().HomePosition[14] = 80; // ID 15 at its highest
        Common::G().HomePosition[13] = -350; // allowed only there
        mWin = PoseWin::Get();
        QCOMPARE(SliderAngle(mWin, 15), 80);
        QCOMPARE(SliderAngle(mWin, 14), -350);
        // With ID 15 at 80, ID 14's range is 1220..1850, so -350 sits at its top, 1500 + 350 =
        // 1850; under ID 15's range at 0, whose top is 1770, it would be cut to -270.
        QCOMPARE(mWin->ServoSL(13)->minimum(), 1220);
        QCOMPARE(mWin->ServoSL(13)->maximum(), 1850);
        QCOMPARE(LabelAngle(mWin, 14), -350);
    }

    void arrows_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("angle");
        // Home angles: ID 4 at -250 (direction -1), ID 5 at 150 (direction +1).
        QTest::newRow("up, reverse servo") << 4 << true << int(Qt::NoModifier) << -240;
        // From home -250, up 10 gives -240, Alt down 1 gives -251 and Shift with Alt up 100 gives
        // -150; ID 5 goes from 150 up 100 to 250. Shift down would reach -350, but ID 4's slider
        // range 350..1820 on direction -1 stops at angle -320.
        QTest::newRow("down, fine step") << 4 << false << int(Qt::AltModifier) << -251;
        QTest::newRow("shift wins over alt")
            << 4 << true << int(Qt::ShiftModifier | Qt::AltModifier) << -150;
        QTest::newRow("up, forward servo") << 5 << true << int(Qt::ShiftModifier) << 250;
        QTest::newRow("clamped at the joint limit") << 4 << false << int(Qt::ShiftModifier) << -320;
    }
    void arrows()
    {
        QFETCH(int, id);
        QFETCH(bool, up);
        QFETCH(int, modifiers);
        QFETCH(int, angle);
        ClickArrow(mWin->ServoUD(id - 1), up, Qt::KeyboardModifiers(modifiers));
        // Both the slider and the value label must show the new angle.
        QCOMPARE(SliderAngle(mWin, id), angle);
        QCOMPARE(LabelAngle(mWin, id), angle);
    }

    void arrowAtTheEndChangesNothing()
    {
        // ID 18 has direction 1 and range 1450..2400, so angle 900 is slider 2400, the top of its
        // range.
        SetAngle(mWin, 18, 900); // ID 18's highest angle
        // The spy proves the slider is not even set again to the value it already holds.
        QSignalSpy changes(mWin->ServoSL(17), &QSlider::valueChanged);
        ClickArrow(mWin->ServoUD(17), true, Qt::NoModifier);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(SliderAngle(mWin, 18), 900);
    }

    void neckSliderMovesBothServos()
    {
        // Neck angle 220 sets ID 14 to 1500 - 220 = 1280 and ID 15 to angle -220, also 1280, so
        // the labels read 220 and -220.
        mWin->NeckUDSL()->setValue(220);
        QCOMPARE(mWin->ServoSL(13)->value(), 1280);
        QCOMPARE(mWin->ServoSL(14)->value(), 1280);
        QCOMPARE(LabelAngle(mWin, 14), 220);
        QCOMPARE(LabelAngle(mWin, 15), -220);
        // Still coupled when the neck timer has run.
        QTRY_VERIFY(!mWin->Timer2()->isActive());
        QVERIFY(mWin->NeckUDSL()->isEnabled());
    }

    void neckArrowsStayInRange()
    {
        // The neck slider runs -80..220: Shift down from -30 would give -130 and stops at -80, a
        // plain step down from -80 stays there, 215 + 10 stops at 220, and Shift with Alt steps
        // 100, so from 220 nothing moves.
        mWin->NeckUDSL()->setValue(-30);
        ClickArrow(mWin->NeckUDUD(), false, Qt::ShiftModifier);
        QCOMPARE(mWin->NeckUDSL()->value(), -80);
        ClickArrow(mWin->NeckUDUD(), false, Qt::NoModifier);
        QCOMPARE(mWin->NeckUDSL()->value(), -80);
        mWin->NeckUDSL()->setValue(215);
        ClickArrow(mWin->NeckUDUD(), true, Qt::NoModifier);
        QCOMPARE(mWin->NeckUDSL()->value(), 220);
        ClickArrow(mWin->NeckUDUD(), true, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(mWin->NeckUDSL()->value(), 220);
    }

    void id14RangeFollowsId15_data()
    {
        QTest::addColumn<int>("angle15");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // ID 15's angle picks ID 14's range: -220 gives 920..1580, -1 gives 1080..1760, 0 gives
        // 1090..1770 and 80 gives 1220..1850.
        QTest::newRow("lowest") << -220 << 920 << 1580;
        QTest::newRow("just below zero") << -1 << 1080 << 1760;
        QTest::newRow("zero") << 0 << 1090 << 1770;
        QTest::newRow("highest") << 80 << 1220 << 1850;
    }
    void id14RangeFollowsId15()
    {
        QFETCH(int, angle15);
        QFETCH(int, min);
        QFETCH(int, max);
        // ID 15 is first moved to 40 so each row sets a value different from the current one;
        // setting the value a slider already holds changes nothing.
        SetAngle(mWin, 15, 40);
        SetAngle(mWin, 15, angle15);
        QCOMPARE(mWin->ServoSL(13)->minimum(), min);
        QCOMPARE(mWin->ServoSL(13)->maximum(), max);
    }

    void neckCouplesAndUncouples()
    {
        // With ID 14 at its home 0 and ID 15 at 50 the pair is not mirrored, so the neck slider
        // turns off once the window has checked; QTRY waits for that.
        SetAngle(mWin, 15, 50);
        QTRY_VERIFY(!mWin->NeckUDSL()->isEnabled()); // 14 at 0, 15 at 50: apart
        // The couple button gives ID 14 the negative of ID 15's angle, -50, which also becomes the
        // neck slider's value and turns the neck controls back on.
        QTest::mouseClick(mWin->NeckUDPB(), Qt::LeftButton);
        QCOMPARE(SliderAngle(mWin, 14), -50);
        QCOMPARE(mWin->NeckUDSL()->value(), -50);
        QVERIFY(mWin->NeckUDSL()->isEnabled() && mWin->NeckUDUD()->isEnabled());
        // Moving ID 14 alone breaks the mirror again; the slider and arrows turn off while the
        // button stays usable for coupling again.
        SetAngle(mWin, 14, 100);
        QTRY_VERIFY(!mWin->NeckUDSL()->isEnabled());
        QVERIFY(!mWin->NeckUDUD()->isEnabled());
        QVERIFY(mWin->NeckUDPB()->isEnabled());
    }

    void copyGivesThePoseText()
    {
        // Only IDs 2 and 3 are in use, so every other field is x and the time is the move time
        // box's 400.
        CheckOnly(mWin, {2, 3});
        SetAngle(mWin, 2, -250);
        SetAngle(mWin, 3, 35);
        QVERIFY(mWin->EditCopy_Action());
        QCOMPARE(QApplication::clipboard()->text(),
            QString("Move(x,-250,35,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,400)"));
    }

    // Where a text has fewer fields than servos, the servos after them keep their check boxes and
    // angles: in the third row IDs 4 to 21 stay checked as created and ID 4 keeps its home -250.
    void paste_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inUse"); // 24 characters, '1' checked
        QTest::addColumn<QList<int>>("angles"); // ID, angle pairs to check
        // Only fields holding a value check their servo; ID 4's -250 here is its untouched home
        // angle.
        QTest::newRow("two servos")
            << "Move(x,-250,35,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,400)"
            << "011000000000000000000000" << QList<int> {2, -250, 3, 35, 4, -250};
        QTest::newRow("lower case, capital X, fraction on a reverse servo")
            << "move(X,12.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,100)"
            << "011111111111111111111111" << QList<int> {2, 13}; // slider 1487 is angle 13
        // Commas after the bracket still count for recognising a pose text.
        QTest::newRow("too few fields set the first servos only, the last is the time")
            << "Move(7,x,9,1000) ,,,,,,,,,,,,,,,,,,,,,)"
            << "101111111111111111111000" << QList<int> {1, 7, 3, 9, 4, -250};
        // Fields past the 24th are dropped, so every servo is checked and ID 24 gets 24.
        QTest::newRow("more fields stop at ID 24")
            << "Move(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,400)"
            << "111111111111111111111111" << QList<int> {1, 1, 24, 24};
        // A field that is not a number still checks its servo, at angle 0.
        QTest::newRow("not a number is angle 0 and in use")
            << "Move(x,abc,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,400)"
            << "010000000000000000000000" << QList<int> {2, 0};
        // ID 15 at its highest allows ID 14 at -350, which its range at ID 15's 0 would cut.
        QTest::newRow("neck pair placed whole")
            << "Move(x,x,x,x,x,x,x,x,x,x,x,x,x,-350,80,x,x,x,x,x,x,x,x,x,400)"
            << "000000000000011000000000" << QList<int> {14, -350, 15, 80};
    }
    void paste()
    {
        QFETCH(QString, text);
        QFETCH(QString, inUse);
        QFETCH(QList<int>, angles);
        QApplication::clipboard()->setText(text);
        // ClipboardHoldsPose is called on the class, so recognition depends only on the clipboard
        // text.
        QVERIFY(PoseWin::ClipboardHoldsPose());
        QVERIFY(mWin->EditPaste_Action());
        QString pattern;
        for (int i = 0; i < 24; ++i)
            pattern += mWin->ServoCB(i)->isChecked() ? '1' : '0';
        QCOMPARE(pattern, inUse);
        // angles holds ID and angle pairs; the bound k + 1 < size skips a trailing odd entry.
        for (qsizetype k = 0; k + 1 < angles.size(); k += 2)
            QCOMPARE(SliderAngle(mWin, angles[k]), angles[k + 1]);
        // Every row expects the move time to stay 400, even where the text ends in another time.
        QCOMPARE(mWin->mvtEF()->currentText(), QString("400"));
    }

    void pasteRefusesWhatIsNotAPose_data()
    {
        QTest::addColumn<QString>("text");
        // A trailing line end, too few commas or another command make the text not a pose; the
        // accepted row with few fields has its extra commas after the bracket.
        QTest::newRow("trailing line end")
            << "Move(x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,x,x,x,400)\r\n";
        QTest::newRow("too few commas") << "Move(1,2,3)";
        QTest::newRow("other command")
            << "TorqueON(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)";
        QTest::newRow("empty") << "";
    }
    void pasteRefusesWhatIsNotAPose()
    {
        QFETCH(QString, text);
        QApplication::clipboard()->setText(text);
        QVERIFY(!PoseWin::ClipboardHoldsPose());
        const QString before = mWin->MakeTextPoseData();
        // Paste still reports success but must leave the pose text unchanged.
        QVERIFY(mWin->EditPaste_Action());
        QCOMPARE(mWin->MakeTextPoseData(), before);
    }

    void copyThenPasteIsTheIdentity()
    {
        // Extreme angles on a mix of IDs, with ID 15 set before ID 14 so ID 14's range already
        // reaches -350.
        CheckOnly(mWin, {1, 4, 9, 14, 15, 17, 24});
        SetAngle(mWin, 1, -1500);
        SetAngle(mWin, 4, 1150);
        SetAngle(mWin, 9, -1150);
        SetAngle(mWin, 15, 80);
        SetAngle(mWin, 14, -350);
        SetAngle(mWin, 17, 333);
        SetAngle(mWin, 24, 1500);
        const QString pose = mWin->MakeTextPoseData();
        // Slider values are kept so the paste can be checked against positions as well as text.
        std::array<int, 24> sliders {};
        for (int i = 0; i < 24; ++i)
            sliders[size_t(i)] = mWin->ServoSL(i)->value();
        QVERIFY(mWin->EditCopy_Action());
        // Scramble everything the paste has to bring back.
        QTest::mouseClick(mWin->SitdownPB(), Qt::LeftButton);
        // Alternating check boxes force the paste to restore the checked pattern too.
        for (int i = 0; i < 24; ++i)
            mWin->ServoCB(i)->setChecked(i % 2 == 0);
        QVERIFY(mWin->EditPaste_Action());
        QCOMPARE(mWin->MakeTextPoseData(), pose);
        for (int i = 0; i < 24; ++i) {
            // Only checked servos carry an angle in the text, so only their sliders are compared.
            if (mWin->ServoCB(i)->isChecked())
                QCOMPARE(mWin->ServoSL(i)->value(), sliders[size_t(i)]);
        }
    }

    void sitDownAndHomePlaceEverySlider()
    {
        // Sit down sets every slider, checked or not; ID 4 at 115 is slider 1500 - 115 = 1385.
        QTest::mouseClick(mWin->SitdownPB(), Qt::LeftButton);
        QCOMPARE(mWin->ServoSL(3)->value(), 1385); // ID 4 at 115
        QCOMPARE(LabelAngle(mWin, 4), 115);
        QCOMPARE(LabelAngle(mWin, 17), 60);
        QCOMPARE(LabelAngle(mWin, 1), 0); // unchecked servos move too
        // Home then puts all 24 labels back to kHome and leaves Apply allowed.
        QTest::mouseClick(mWin->HomePB(0), Qt::LeftButton);
        for (int id = 1; id <= 24; ++id)
            QCOMPARE(LabelAngle(mWin, id), kHome[size_t(id - 1)]);
        QVERIFY(!mWin->PreventApply());
    }

    void torqueLabelOnlyAfterThePacketLeft()
    {
        // No link is connected: nothing leaves, so the label must not claim torque.
        QTest::mouseClick(mWin->TorquePB(1), Qt::LeftButton);
        QCOMPARE(mWin->TrqLv()->text(), QString("Torque: OFF"));
        // Apply likewise leaves the label at OFF.
        QTest::mouseClick(mWin->ApplyPB(), Qt::LeftButton);
        QCOMPARE(mWin->TrqLv()->text(), QString("Torque: OFF"));
    }

    void saveHome_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("saved");
        // Only Alt, alone or with Ctrl, saves; a plain click or Shift alone is refused with a
        // hint.
        QTest::newRow("plain click is refused") << int(Qt::NoModifier) << false;
        QTest::newRow("shift is not enough") << int(Qt::ShiftModifier) << false;
        QTest::newRow("alt") << int(Qt::AltModifier) << true;
        QTest::newRow("ctrl+alt, as window managers leave it")
            << int(Qt::ControlModifier | Qt::AltModifier) << true;
    }
    void saveHome()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, saved);
        const QString file = QDir(mDocuments.path()).filePath("TAVELIN/Roru/HomeData01.txt");
        // The file is removed first so a refused row can prove that nothing was written.
        QFile::remove(file);
        QCOMPARE(mWin->SaveHomeLB()->text(), QString());
        mWin->ServoCB(0)->setChecked(false);
        SetAngle(mWin, 1, 77); // an unchecked servo's angle is saved too
        // ID 4 moves from its home -250 to -100, the change the file and Home must later show.
        SetAngle(mWin, 4, -100);
        QTest::mouseClick(mWin->SaveHomeBB(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        if (!saved) {
            QVERIFY(Note("SaveHomeNote"));
            // The hint names the keys that get through where the desktop takes Alt+click.
            QCOMPARE(MessageText::Whole(Note("SaveHomeNote")),
                QString("Rewrite Home data: Ctrl+Alt+click this button (Alt+click too, where the "
                        "desktop lets it through)."));
            // A refused click leaves the global home pose, the file and the status line as they
            // were.
            QCOMPARE(Common::G().HomePosition, kHome);
            QVERIFY(!QFile::exists(file));
            QCOMPARE(mWin->SaveHomeLB()->text(), QString());
            return;
        }
        QVERIFY(!Note("SaveHomeNote"));
        // The window says when the pose was saved and to which file, whole.
        const QLabel *line = mWin->SaveHomeLB();
        QVERIFY(line->isVisible());
        // Read with the blanks and line breaks taken out, wherever the line was broken.
        const QRegularExpression blanks("\\s");
        // The path is escaped because its separators and dots could be special in a pattern, and
        // its own blanks are stripped to match the stripped label.
        const QRegularExpression said(
            "^Homeposesavedat(\\d{4}-\\d\\d-\\d\\d)(\\d\\d:\\d\\d:\\d\\d)to"
            + QRegularExpression::escape(QDir::toNativeSeparators(file).remove(blanks)) + "$");
        const QRegularExpressionMatch match = said.match(QString(line->text()).remove(blanks));
        QVERIFY2(match.hasMatch(), qPrintable(line->text()));
        QVERIFY(QDate::fromString(match.captured(1), "yyyy-MM-dd").isValid());
        QVERIFY(QTime::fromString(match.captured(2), "HH:mm:ss").isValid());
        // The unstripped text must still have exactly one space between date and time, which the
        // stripped match cannot see.
        QVERIFY2(line->text().startsWith(
                     "Home pose saved at " + match.captured(1) + ' ' + match.captured(2) + " to"),
            qPrintable(line->text()));
        // The text laid out with word wrap inside the label's content rectangle must fit there, so
        // no part of the path is cut off, and the label must lie within its parent.
        const QRect room = line->contentsRect();
        QVERIFY(room.contains(
            QFontMetrics(line->font())
                .boundingRect(room, int(line->alignment()) | Qt::TextWordWrap, line->text())));
        QVERIFY(line->parentWidget()->rect().contains(line->geometry()));
        QVERIFY(SaveScreenshot(mWin, QStringLiteral("pose-window-home-saved.png")));
        // The global home pose holds the saved angles at once.
        QCOMPARE(Common::G().HomePosition[0], 77);
        QCOMPARE(Common::G().HomePosition[3], -100);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file holds the 24 home angles comma separated: 77 for ID 1, -100 for ID 4, the rest
        // as in kHome.
        QCOMPARE(written.readAll().trimmed(),
            QByteArray("77,20,100,-100,150,-20,-20,-100,250,-150,20,0,40,0,0,-30,600,400,30,-600,-"
                       "400,0,0,0"));
        // Home brings the saved pose back.
        SetAngle(mWin, 4, 0);
        // Home now restores the saved pose rather than the one the test started from.
        QTest::mouseClick(mWin->HomePB(0), Qt::LeftButton);
        QCOMPARE(SliderAngle(mWin, 4), -100);
        QCOMPARE(SliderAngle(mWin, 1), 77);
    }

    void moveTimeBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The box takes digits only: letters vanish, the minus and comma are dropped and the
        // digits remain.
        QTest::newRow("letters cannot be typed") << "abc"
                                                 << "";
        QTest::newRow("no minus") << "-100"
                                  << "100";
        QTest::newRow("no comma") << "4,5"
                                  << "45";
        QTest::newRow("a whole time") << "1234"
                                      << "1234";
    }
    void moveTimeBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit *edit = mWin->mvtEF()->lineEdit();
        // Select all and Delete empty the box before each row's typing.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    void moveTimeOutOfRangeIsRefusedNotWrapped()
    {
        QLineEdit *edit = mWin->mvtEF()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, "400000");
        // MoveServo refuses the time with a note and puts the box back to 400.
        mWin->MoveServo();
        QVERIFY(Note("MoveTimeNote"));
        QCOMPARE(mWin->mvtEF()->currentText(), QString("400"));
        // Nothing was sent, so no servo window was made to send through.
        QVERIFY(!ServoWin::IfOpen());
    }

    void mirrorMenuOfALabel_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("texts");
        // The menu pairs the label's servo with its mirror partner, ID 3 with ID 8 and ID 17 with
        // ID 20, then offers limb and whole-side entries; separators are left out of the
        // comparison.
        QTest::newRow("ID 8") << 7
                              << QStringList {"ID3 => ID8", "ID3 <= ID8", "ID3 <> ID8", "ID8=Home",
                                     "RightLegs => LeftLegs", "RightLegs <= LeftLegs",
                                     "RightLegs <> LeftLegs", "LeftLegs=Home", "Right => Left",
                                     "Right <= Left", "Right <> Left", "Right=Home", "Left=Home"};
        QTest::newRow("ID 17") << 16
                               << QStringList {"ID17 => ID20", "ID17 <= ID20", "ID17 <> ID20",
                                      "ID17=Home", "RightArm => LeftArm", "RightArm <= LeftArm",
                                      "RightArm <> LeftArm", "RightArm=Home", "Right => Left",
                                      "Right <= Left", "Right <> Left", "Right=Home", "Left=Home"};
    }
    void mirrorMenuOfALabel()
    {
        QFETCH(int, index);
        QFETCH(QStringList, texts);
        QStringList shown;
        // WhenMenuShows runs the lambda once a menu is up, because the click below blocks while
        // the menu is open; Escape closes it without a choice.
        WhenMenuShows(
            [&shown](QMenu *menu) {
                for (QAction *a : menu->actions()) {
                    if (!a->isSeparator())
                        shown << a->text();
                }
                QTest::keyClick(menu, Qt::Key_Escape);
            },
            this);
        const QString before = mWin->MakeTextPoseData();
        QTest::mouseClick(mWin->ServoLV(index), Qt::RightButton);
        QCOMPARE(shown, texts);
        QCOMPARE(mWin->MakeTextPoseData(), before); // dismissed: nothing changed
    }

    void mirrorChoiceFromTheMenu()
    {
        SetAngle(mWin, 3, 100);
        SetAngle(mWin, 8, -300);
        // Ctrl with a left click opens the same menu; the chosen entry swaps ID 3 and ID 8 with
        // their signs flipped, so 100 and -300 become 300 and -100.
        WhenMenuShows([](QMenu *menu) { Choose(menu, 903); }, this);
        QTest::mouseClick(mWin->ServoLV(2), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(SliderAngle(mWin, 8), -100);
        QCOMPARE(SliderAngle(mWin, 3), 300);
        QVERIFY(!mWin->PreventApply());
    }

    void mirrorFromTheBackground()
    {
        SetAngle(mWin, 18, 500);
        int entries = 0;
        WhenMenuShows(
            [&entries](QMenu *menu) {
                for (QAction *a : menu->actions())
                    entries += a->isSeparator() ? 0 : 1;
                Choose(menu, 201);
            },
            this);
        // A right click on empty content at (420, 20) opens a 13-entry menu; the chosen entry puts
        // ID 18's 500 on ID 21 as -500.
        QTest::mouseClick(
            mWin->findChild<QWidget *>("PoseWinContent"), Qt::RightButton, {}, QPoint(420, 20));
        QCOMPARE(entries, 13);
        QCOMPARE(SliderAngle(mWin, 21), -500);
        QCOMPARE(SliderAngle(mWin, 12), kHome[11]); // no partner: untouched
    }

    void plainClickOnALabelOpensNoMenu()
    {
        // A menu would hold the click until the watch closes it.
        bool menuShown = false;
        QTimer *watch = WhenMenuShows(
            [&menuShown](QMenu *menu) {
                menuShown = true;
                QTest::keyClick(menu, Qt::Key_Escape);
            },
            this);
        QTest::mouseClick(mWin->ServoLV(4), Qt::LeftButton);
        QVERIFY(!menuShown);
        // Deleting the watch stops it catching a menu in a later test.
        delete watch;
    }

    // Without a link every send says so in the window that asked.
    void everySendSaysTheTesterIsNotConnected_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("note");
        // Each control is found by its object name, so these strings must match the names the
        // window gives; Read Pose reports through its own note.
        QTest::newRow("Home") << "HomePB(0)"
                              << "LinkNote";
        QTest::newRow("Auto") << "AutoApply"
                              << "LinkNote";
        QTest::newRow("Apply") << "ApplyPB"
                               << "LinkNote";
        QTest::newRow("Torque ON") << "TorquePB(1)"
                                   << "LinkNote";
        QTest::newRow("Read Pose") << "ReadAnglePB"
                                   << "ReadBackNote";
    }

    void everySendSaysTheTesterIsNotConnected()
    {
        QFETCH(QString, control);
        QFETCH(QString, note);
        auto *button = mWin->findChild<QAbstractButton *>(control);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(Note(note));
        QCOMPARE(Note(note)->text(), QStringLiteral("The servo tester is not connected."));
    }

    // A drag while unconnected says it once, in one note, not one box per step.
    void aDragWithoutALinkShowsOneNote()
    {
        // With auto apply on, each slider step sends once Timer1 fires; five unconnected sends
        // must share one LinkNote box.
        mWin->AutoApply()->setChecked(true);
        QSlider *slider = mWin->ServoSL(4);
        for (int i = 0; i < 5; ++i) {
            slider->setValue(slider->value() + 10);
            // Waiting for Timer1 to stop makes each step's send finish before the next step.
            QTRY_VERIFY(!mWin->Timer1()->isActive());
        }
        QCOMPARE(mWin->findChildren<QMessageBox *>(QStringLiteral("LinkNote")).size(), 1);
    }

    // The mirror menu belongs to the background; a control keeps its right-click.
    void rightClickOnAControlOpensNoMirrorMenu_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("slider") << "ServoSL(4)";
        QTest::newRow("check box") << "ServoCB(4)";
        QTest::newRow("button") << "ApplyPB";
    }

    void rightClickOnAControlOpensNoMirrorMenu()
    {
        QFETCH(QString, control);
        bool menuShown = false;
        QTimer *watch = WhenMenuShows(
            [&menuShown](QMenu *menu) {
                menuShown = true;
                QTest::keyClick(menu, Qt::Key_Escape);
            },
            this);
        QWidget *widget = mWin->findChild<QWidget *>(control);
        QVERIFY(widget);
        // (4, 4) lies inside each control, so the click reaches the control and not the
        // background.
        QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(4, 4));
        QVERIFY(!menuShown);
        delete watch;
    }

    void readBackWithoutALinkEndsAtOnce()
    {
        // Without a link the read back stops at once: no request is pending, the return window
        // exists but stays hidden, and Apply is usable again.
        QTest::mouseClick(mWin->ReadAnglePB(), Qt::LeftButton);
        QVERIFY(!mWin->ReadBackActive());
        QVERIFY(ServoReturnWin::IfOpen());
        QVERIFY(ServoReturnWin::IfOpen()->RequestAngle().isEmpty());
        QVERIFY(!ServoReturnWin::IfOpen()->isVisible());
        QVERIFY(mWin->ApplyPB()->isEnabled());
    }

    void accessorKeepsOneWindow()
    {
        // Get hands back the window already open; closing clears the open flag and IfOpen at once,
        // before deferred deletes run.
        QCOMPARE(PoseWin::Get(), mWin);
        mWin->close();
        QVERIFY(!Common::G().PoseWinOpen);
        QVERIFY(!PoseWin::IfOpen());
    }

    void editMenuReachesTheWindow()
    {
        mWin->activateWindow();
        // Waits until the pose window is active before the menu commands are dispatched.
        QTRY_COMPARE(QApplication::activeWindow(), mWin);
        QVERIFY(MenuBar1::Get()->Dispatch("EditCopy"));
        const QString pose = QApplication::clipboard()->text();
        QCOMPARE(pose, mWin->MakeTextPoseData());
        // Paste from the menu brings ID 4 back from 0 to the -250 held in the copied text.
        SetAngle(mWin, 4, 0);
        QVERIFY(MenuBar1::Get()->Dispatch("EditPaste"));
        QCOMPARE(SliderAngle(mWin, 4), -250);
        MenuBar1::Get()->Refresh();
        QVERIFY(MenuBar1::Get()->EditPaste()->isEnabled());
        // With a trailing line end the clipboard no longer holds a pose, so Refresh turns Paste
        // off.
        QApplication::clipboard()->setText(pose + "\r\n");
        MenuBar1::Get()->Refresh();
        QVERIFY(!MenuBar1::Get()->EditPaste()->isEnabled());
        QVERIFY(MenuBar1::Get()->Dispatch("FileClose"));
        QVERIFY(!PoseWin::IfOpen());
    }

    void paletteOpensThePoseWindow()
    {
        // Closing and flushing first makes the palette build a new window rather than show the old
        // one.
        mWin->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ToolWindows::Available(Tool::Pose));
        ToolWindows::Open(Tool::Pose);
        QVERIFY(PoseWin::IfOpen());
        QVERIFY(PoseWin::IfOpen()->isVisible());
        QVERIFY(Common::G().PoseWinOpen);
    }

    void screenshot()
    {
        // Without the picture the leader line check below would be meaningless, so the test stops
        // here with a message.
        QVERIFY2(!Pictures::roru().isNull(), "the robot picture must be in the resources folder");
        QVERIFY(QTest::qWaitForWindowExposed(mWin));
        const QImage shot = mWin->grab().toImage();
        QVERIFY(SaveScreenshot(shot, QStringLiteral("pose-window.png")));
        // A leader line's end lies on red pixels: the drawing is not clipped.
        const QWidget *content = mWin->findChild<QWidget *>("PoseWinContent");
        // The point is given in content coordinates and mapped into the window because the grab
        // covers the whole window.
        const QPoint origin = content->mapTo(mWin, QPoint(260, 72));
        const QColor end = shot.pixelColor(origin + QPoint(252, 170));
        // Strong red with little green is the line's colour; the colour's name is printed on
        // failure.
        QVERIFY2(end.red() > 200 && end.green() < 60, qPrintable(end.name()));
    }
};

// QTEST_MAIN provides a full QApplication, which widgets, the clipboard and menus need.
QTEST_MAIN(tst_PoseWin)
#include "tst_PoseWin.moc"
