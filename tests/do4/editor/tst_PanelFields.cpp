// Every field of every property page, edited through its own control, applied,
// saved, and read back from the saved file by a document of its own: the
// field holds what was typed, and no other field of the block changed.
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/NewBlockControls.h"
#include "do4/editor/NewBlockWin.h"
#include "do4/editor/PanelControls.h"
#include "do4/editor/PanelFixture.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/model/Do4Document.h"
#include "shell/MessageText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

using namespace PanelFixture;
using PanelControls::Type;

// Every field the tests read back, by its name in PanelFixture::Field.
QStringList AllFields()
{
    // These are the names PanelFixture::Field reads; a field missing from this list is never
    // checked for staying unchanged.
    QStringList keys = {"mNameUTF", "mSpeed", "mLEDEyeL", "mLEDEyeR", "mLEDMouth", "mCalcOpeNum",
        "shape", "mExecFile", "mWait", "mReturn", "mComment", "mWaitData", "jumps"};
    for (int i = 0; i < 3; ++i)
        keys << QStringLiteral("mCalcVar%1").arg(i) << QStringLiteral("mCalcSize%1").arg(i);
    // Servo slots are counted from 1, so slot 0 is never compared.
    for (int s = 1; s < MEditClass::kServoSlots; ++s)
        keys << QStringLiteral("mServo%1").arg(s) << QStringLiteral("mPower%1").arg(s)
             << QStringLiteral("mEnable%1").arg(s);
    return keys;
}

// "key=value;key=value" as a map, in order.
QList<std::pair<QString, QString>> Pairs(const QString &text)
{
    QList<std::pair<QString, QString>> out;
    // Empty items are skipped, so the trailing ';' of the built servo strings adds nothing.
    for (const QString &item : text.split(u';', Qt::SkipEmptyParts)) {
        // Only the first '=' splits an item, so "jumps=" gives an empty value; an item with no '='
        // gives -1 here, and both key and value become the whole item.
        const qsizetype at = item.indexOf(u'=');
        out.append({item.left(at), item.mid(at + 1)});
    }
    return out;
}

// A cell of a grid, typed into the editor the grid opens for it.
void TypeInCell(QTableWidget *grid, int row, int column, const QString &text)
{
    // The current cell is set before editItem so the grid opens its editor on that cell; the
    // editor is then found as a line edit under the viewport.
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    // A failed check here returns only from this helper, which is why callers test
    // QTest::currentTestFailed afterwards.
    QVERIFY2(editor, "the grid opened no editor");
    Type(editor, text);
    // Return commits the editor; the retry waits until the item shows the typed text.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(grid->item(row, column)->text(), text);
}

// One edit on the control of that object name: a text is typed, a popup is
// set to the entry of that text, a check box is clicked into the state "on"
// or "off". "plb@r,c" is a cell of the servo grid.
void Edit(QWidget *w, const QString &control, const QString &value)
{
    if (control.startsWith(QLatin1String("plb@"))) {
        // "plb@3,1" gives row 3, column 1 of the grid named plb.
        const QStringList at = control.mid(4).split(u',');
        TypeInCell(w->findChild<QTableWidget *>(QStringLiteral("plb")), at[0].toInt(),
            at[1].toInt(), value);
        return;
    }
    QWidget *c = w->findChild<QWidget *>(control);
    QVERIFY2(c, qPrintable(control));
    // A disabled control fails the row, and the message names the control.
    QVERIFY2(c->isEnabled(), qPrintable(control + " is disabled"));
    if (auto *box = qobject_cast<QCheckBox *>(c)) {
        // A click toggles the box, so it is clicked only when its state differs from the one asked
        // for.
        if (box->isChecked() != (value == "on"))
            QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->isChecked(), value == "on");
    } else if (auto *popup = qobject_cast<QComboBox *>(c); popup && popup->isEditable()) {
        // An editable popup takes the value as typed text.
        Type(popup->lineEdit(), value);
    } else if (popup) {
        // A fixed popup must hold an entry whose text is exactly the value.
        const int row = popup->findText(value);
        QVERIFY2(row >= 0, qPrintable(control + " has no entry " + value));
        popup->setCurrentIndex(row);
    } else {
        // A control that is neither a check box nor a popup gets the text through
        // PanelControls::Type.
        Type(c, value);
    }
}

} // namespace

class tst_PanelFields : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fieldSurvivesApplySaveReload_data();
    void fieldSurvivesApplySaveReload();

private:
    void Open();
    void Select(const QString &name);
    void AddThroughDialog(int type);
    std::unique_ptr<Do4Document> Reread() const;
    void RefuseQuestions();
    // Guarded, so cleanup deletes nothing if the window is already gone.
    QPointer<DO4Editor> mWin;
    // A question or message box the window showed: none is expected. It is
    // answered with Cancel, so that a fault fails the test instead of
    // leaving it waiting for an answer.
    QStringList mQuestions;
    // Polls every 10 ms for an open message box.
    QTimer mQuestionWatch;
    std::unique_ptr<QTemporaryDir> mDir;
    // The copy of the fixture, inside mDir, that the window opens and saves to.
    QString mPath;
};

void tst_PanelFields::initTestCase()
{
    // The globals are reset before they are set up.
    Common::ResetGlobals();
    Common::InitGlobals();
}

void tst_PanelFields::init()
{
    mQuestions.clear();
    mQuestionWatch.setInterval(10);
    // init runs before every row; UniqueConnection keeps the slot from being connected again each
    // time, which would make it run several times per tick.
    connect(&mQuestionWatch, &QTimer::timeout, this, &tst_PanelFields::RefuseQuestions,
        Qt::UniqueConnection);
    mQuestionWatch.start();
    // Each row gets a new window and a new temporary folder, so each row starts from the unedited
    // fixture.
    mWin = new DO4Editor;
    mDir = std::make_unique<QTemporaryDir>();
    mPath = mDir->filePath("prog.DO4");
}

void tst_PanelFields::cleanup()
{
    mQuestionWatch.stop();
    // QPointer gives null if the window was deleted already, and deleting null does nothing.
    delete mWin.data();
    // Removes the folder, and the saved program with it.
    mDir.reset();
}

// START (ID 1), a POSE, two Compare and four Calc blocks of every operand
// shape, Call, Play, Read, Write, REM, WAIT and END (ID 15), then EOF.
void tst_PanelFields::Open()
{
    // The fixture is copied into the temporary folder first, so saving writes the copy and Reread
    // reads it back.
    const QByteArray bytes = ReadFile(QStringLiteral(RORU_DO4_FIXTURES "/every_type.DO4"));
    QVERIFY(WriteFile(mPath, bytes));
    mWin->ShowData(mPath, bytes);
}

void tst_PanelFields::Select(const QString &name)
{
    // Selects the first list row whose block has that name; an empty name picks the first block
    // that has no name.
    for (int r = 0; r < mWin->lbModel()->rowCount(); ++r) {
        if (mWin->lbModel()->BlockAt(r)->mNameUTF == name) {
            mWin->lb()->selectRow(r);
            // Selecting a row must make its block the panel's target.
            QCOMPARE(mWin->Target(), mWin->lbModel()->BlockAt(r));
            return;
        }
    }
    // QFAIL returns only from here; the caller checks currentTestFailed.
    QFAIL(qPrintable("no block " + name));
}

void tst_PanelFields::AddThroughDialog(int type)
{
    mWin->lb()->clearSelection();
    // The zero-delay timer is armed before the click, so it fires from the event loop that runs
    // while the modal dialog is open, picks the type and presses Add there. If no NewBlockWin is
    // the active modal widget, it does nothing and the checks below fail.
    QTimer::singleShot(0, mWin, [type] {
        auto *dialog = qobject_cast<NewBlockWin *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        NewBlockControls::BlockPM(dialog)->setCurrentIndex(type);
        QTest::mouseClick(NewBlockControls::AddPB(dialog), Qt::LeftButton);
    });
    QTest::mouseClick(mWin->NewBB(), Qt::LeftButton);
    QVERIFY(mWin->Target());
    // The added block becomes the target, with the type chosen in the dialog.
    QCOMPARE(mWin->Target()->mType, type);
}

void tst_PanelFields::RefuseQuestions()
{
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        // The box's text is kept so the failing check can show which box appeared.
        mQuestions << MessageText::Whole(box) + u' ' + box->informativeText();
        box->reject();
    }
}

std::unique_ptr<Do4Document> tst_PanelFields::Reread() const
{
    // A document of its own, so the check sees only what the file holds and nothing of the
    // window's state.
    auto doc = std::make_unique<Do4Document>();
    doc->ShowData(mPath, ReadFile(mPath));
    return doc;
}

void tst_PanelFields::fieldSurvivesApplySaveReload_data()
{
    QTest::addColumn<QString>("block"); // a block's name, or "new:<type>" for one added
    QTest::addColumn<QString>("edits"); // control=value;...
    QTest::addColumn<QString>("stored"); // field=value;... of the block read back

    const QString pose = QString::fromUtf8("立つ");
    const QString comp = QString::fromUtf8("比べる");
    const QString call = QString::fromUtf8("呼ぶ");
    const QString rem = QString::fromUtf8("メモ");
    const QString variable = QString::fromUtf8("変数");
    const QString constant = QString::fromUtf8("定数");

    // An empty block name selects the first block that has no name.
    QTest::newRow("START next") << ""
                                << "NextPM=9"
                                << "jumps=9";

    QTest::newRow("POSE name") << pose << "BlockNameEF=Sit"
                               << "mNameUTF=Sit";
    QTest::newRow("POSE next") << pose << "NextPM=14"
                               << "jumps=14";
    // Checking Return stores 1 and empties the jump list.
    QTest::newRow("POSE return drops the jump") << pose << "ReturnCB=on"
                                                << "mReturn=1;jumps=";
    // 779 ms in 20 ms units is 38.95, stored as 38.
    QTest::newRow("POSE speed in 20 ms units") << pose << "PoseSpeedEF=779"
                                               << "mSpeed=38";
    // Each servo row gets a value of its own, so a row stored into another
    // servo shows.
    QString angles, powers, enables, anglesStored, powersStored, enablesStored;
    // Servos 2 to 21 are grid rows 0 to 19; servo 2, for example, gets angle 11, power 9 and
    // enable 6.
    for (int servo = 2; servo <= 21; ++servo) {
        const int row = servo - 2;
        const QString angle = QString::number(servo * 7 - 3);
        const QString power = QString::number(servo * 4 + 1);
        const QString enable = QString::number(servo * 3);
        // Grid columns 1, 2 and 3 hold angle, power and enable.
        angles += QStringLiteral("plb@%1,1=%2;").arg(row).arg(angle);
        powers += QStringLiteral("plb@%1,2=%2;").arg(row).arg(power);
        enables += QStringLiteral("plb@%1,3=%2;").arg(row).arg(enable);
        anglesStored += QStringLiteral("mServo%1=%2;").arg(servo).arg(angle);
        powersStored += QStringLiteral("mPower%1=%2;").arg(servo).arg(power);
        enablesStored += QStringLiteral("mEnable%1=%2;").arg(servo).arg(enable);
    }
    QTest::newRow("POSE angle of every servo row") << pose << angles << anglesStored;
    QTest::newRow("POSE power of every servo row") << pose << powers << powersStored;
    QTest::newRow("POSE enable of every servo row") << pose << enables << enablesStored;
    // The six hex digits are the three parts: FF, 80 and 00 give 255, 128 and 0.
    QTest::newRow("POSE left eye") << pose << "LEDEF(0)=FF8000"
                                   << "mLEDEyeL=255,128,0";
    QTest::newRow("POSE right eye") << pose << "LEDEF(1)=C03010"
                                    << "mLEDEyeR=192,48,16";
    // Two digits give only the first part, 0A is 10, and the other two parts read 0.
    QTest::newRow("POSE mouth") << pose << "LEDEF(2)=0A"
                                << "mLEDMouth=10,0,0";

    QTest::newRow("Compare name") << comp << "BlockNameEF=Equal"
                                  << "mNameUTF=Equal";
    // Next sets the first of the two jumps; the second keeps 15.
    QTest::newRow("Compare next") << comp << "NextPM=6"
                                  << "jumps=6,15";
    QTest::newRow("Compare False") << "Bits"
                                   << "FalsePM=3"
                                   << "jumps=5,3";
    // The entry "<" is stored as operator number 5.
    QTest::newRow("Compare operator") << comp << "CompOpePM=<"
                                      << "mCalcOpeNum=5";
    QTest::newRow("Compare first operand") << comp << "CompVarTF(0)=0x0F04"
                                           << "mCalcVar0=0x0F04";
    QTest::newRow("Compare first size") << comp << "CompSizeCB(0)=4"
                                        << "mCalcSize0=4";
    QTest::newRow("Compare constant operand") << comp << "CompVarTF(1)=7"
                                              << "mCalcVar1=7;shape=1 7";
    // Edits run left to right, so the operand's type is chosen before its address and size are
    // typed.
    QTest::newRow("Compare against a variable")
        << comp << "CompVarTypePM=" + variable + ";CompVarTF(1)=0x0F02;CompSizeCB(1)=1"
        << "shape=2 ;mCalcVar1=0x0F02;mCalcSize1=1";
    QTest::newRow("Compare first of two variables") << "Bits"
                                                    << "CompVarTF(0)=0x0F08"
                                                    << "mCalcVar0=0x0F08";
    QTest::newRow("Compare second variable") << "Bits"
                                             << "CompVarTF(1)=0x0F12"
                                             << "mCalcVar1=0x0F12";
    QTest::newRow("Compare second size") << "Bits"
                                         << "CompSizeCB(1)=2"
                                         << "mCalcSize1=2";
    // Switching back to a constant stores the operand's size as 0.
    QTest::newRow("Compare against a constant") << "Bits"
                                                << "CompVarTypePM=" + constant + ";CompVarTF(1)=3"
                                                << "shape=1 3;mCalcVar1=3;mCalcSize1=0";

    QTest::newRow("Calc name") << "Set"
                               << "BlockNameEF=Reset"
                               << "mNameUTF=Reset";
    QTest::newRow("Calc next") << "Set"
                               << "NextPM=8"
                               << "jumps=8";
    QTest::newRow("Calc constant") << "Set"
                                   << "CalcVarTF(0)=9"
                                   << "mCalcVar0=9;shape=1 9";
    QTest::newRow("Calc result address") << "Set"
                                         << "CalcVarTF(2)=0x0F08"
                                         << "mCalcVar2=0x0F08";
    QTest::newRow("Calc result size") << "Set"
                                      << "CalcSizeCB(2)=4"
                                      << "mCalcSize2=4";
    QTest::newRow("Calc from a variable")
        << "Set"
        << "CalcVarTypePM(0)=" + variable + ";CalcVarTF(0)=0x0F02;CalcSizeCB(0)=1"
        << "shape=2 ;mCalcVar0=0x0F02;mCalcSize0=1";
    QTest::newRow("Calc variable source") << "Copy"
                                          << "CalcVarTF(0)=0x0F0A"
                                          << "mCalcVar0=0x0F0A";
    QTest::newRow("Calc variable source size") << "Copy"
                                               << "CalcSizeCB(0)=4"
                                               << "mCalcSize0=4";
    QTest::newRow("Calc operator") << "Sub"
                                   << "CalcOpePM=*"
                                   << "mCalcOpeNum=3";
    // The shape is compared as the text PanelFixture::Field gives for it.
    QTest::newRow("Calc second constant") << "Sub"
                                          << "CalcVarTF(1)=12"
                                          << "mCalcVar1=12;shape=3 12";
    QTest::newRow("Calc second variable")
        << "Sub"
        << "CalcVarTypePM(1)=" + variable + ";CalcVarTF(1)=0x0F02;CalcSizeCB(1)=1"
        << "shape=4 ;mCalcVar1=0x0F02;mCalcSize1=1";
    QTest::newRow("Calc first of two variables size") << "Xor"
                                                      << "CalcSizeCB(0)=1"
                                                      << "mCalcSize0=1";
    QTest::newRow("Calc second variable size") << "Xor"
                                               << "CalcSizeCB(1)=2"
                                               << "mCalcSize1=2";

    QTest::newRow("Call name") << call << "BlockNameEF=Walk"
                               << "mNameUTF=Walk";
    QTest::newRow("Call next") << call << "NextPM=12"
                               << "jumps=12";
    QTest::newRow("Call file") << call << "FileNameEF=walk.DO4"
                               << "mExecFile=walk.DO4";
    QTest::newRow("Call busy wait") << call << "BusyWaitCB(1)=off"
                                    << "mWait=0";
    QTest::newRow("Call return off keeps the jump") << call << "ReturnCB=off"
                                                    << "mReturn=0";
    QTest::newRow("Play file") << "Voice"
                               << "FileNameEF=se.wav"
                               << "mExecFile=se.wav";
    QTest::newRow("Play busy wait") << "Voice"
                                    << "BusyWaitCB(1)=off"
                                    << "mWait=0";
    QTest::newRow("Play return") << "Voice"
                                 << "ReturnCB=on"
                                 << "mReturn=1;jumps=";
    QTest::newRow("Read file") << "Read"
                               << "FileNameEF=DATA.LOG"
                               << "mExecFile=DATA.LOG";
    QTest::newRow("Read address") << "Read"
                                  << "RWVarEF=0x0F20"
                                  << "mCalcVar2=0x0F20";
    QTest::newRow("Write file") << "Write"
                                << "FileNameEF=OUT.LOG"
                                << "mExecFile=OUT.LOG";
    QTest::newRow("Write address") << "Write"
                                   << "RWVarEF=0x0F22"
                                   << "mCalcVar2=0x0F22";

    QTest::newRow("REM name") << rem << "BlockNameEF=Note"
                              << "mNameUTF=Note";
    QTest::newRow("REM comment") << rem << "ComEF=new note"
                                 << "mComment=new note";
    QTest::newRow("WAIT name") << "Wait"
                               << "BlockNameEF=Pause"
                               << "mNameUTF=Pause";
    // 2000 ms in 20 ms units is 100.
    QTest::newRow("WAIT time in 20 ms units") << "Wait"
                                              << "WaitTimeEF=2000"
                                              << "mWaitData=100";
    QTest::newRow("END name") << "   END   "
                              << "BlockNameEF=Stop"
                              << "mNameUTF=Stop";
    // Listing mReturn pins it at 1 after the edit.
    QTest::newRow("END busy wait") << "   END   "
                                   << "BusyWaitCB(0)=off"
                                   << "mWait=0;mReturn=1";

    // Blocks just added through the dialog carry their type's defaults.
    QTest::newRow("new END busy wait") << "new:4"
                                       << "BusyWaitCB(0)=off"
                                       << "mWait=0;mReturn=1;jumps=";
    // 100 ms in 20 ms units is 5.
    QTest::newRow("new POSE speed") << "new:0"
                                    << "PoseSpeedEF=100"
                                    << "mSpeed=5;mReturn=0";
    // The untouched size is listed so the type's default of 2 is checked too.
    QTest::newRow("new Compare operand") << "new:1"
                                         << "CompVarTF(1)=4"
                                         << "mCalcVar1=4;shape=1 4;mCalcSize0=2";
    QTest::newRow("new Calc constant") << "new:2"
                                       << "CalcVarTF(0)=6"
                                       << "mCalcVar0=6;shape=1 6;mCalcSize2=2";
    QTest::newRow("new Call busy wait") << "new:5"
                                        << "BusyWaitCB(1)=off"
                                        << "mWait=0";
}

void tst_PanelFields::fieldSurvivesApplySaveReload()
{
    QFETCH(QString, block);
    QFETCH(QString, edits);
    QFETCH(QString, stored);

    Open();
    // "new:4" gives type 4.
    if (block.startsWith(QLatin1String("new:")))
        AddThroughDialog(block.mid(4).toInt());
    else
        Select(block);
    // Failures in the helpers return only from them, so the row stops here.
    if (QTest::currentTestFailed())
        return;
    // What the block held before the edit, as the file holds it.
    if (mWin->SaveBB()->isEnabled())
        QTest::mouseClick(mWin->SaveBB(), Qt::LeftButton);
    QVERIFY(!mWin->SaveBB()->isEnabled());
    // The selected list row; with no selection, the invalid index gives row -1.
    const int row = mWin->lb()->selectionModel()->selectedRows().value(0).row();
    const auto before = Reread();
    // List row r is block r + 1 of the reread document; the type check below confirms the pairing.
    const MEditClass old = *before->mBlock.value(row + 1);
    QCOMPARE(old.mType, mWin->Target()->mType);

    // A failed edit ends the row at once, so later edits do not run on a broken state.
    for (const auto &[control, value] : Pairs(edits)) {
        Edit(mWin, control, value);
        if (QTest::currentTestFailed())
            return;
    }
    // Apply may take a moment to enable after the last edit, so it is waited for up to 3 s.
    QTRY_VERIFY_WITH_TIMEOUT(mWin->ApplyPB()->isEnabled(), 3000);
    QTest::mouseClick(mWin->ApplyPB(), Qt::LeftButton);
    // A message box shown during Apply has already been refused by the watch timer; its text fails
    // the row here.
    QVERIFY2(mQuestions.isEmpty(), qPrintable(mQuestions.join(u'\n')));
    QVERIFY(!mWin->ApplyPB()->isEnabled());
    // After Apply its own button is disabled and the change is left unsaved.
    QVERIFY(mWin->SaveBB()->isEnabled());
    QTest::mouseClick(mWin->SaveBB(), Qt::LeftButton);
    QVERIFY2(mQuestions.isEmpty(), qPrintable(mQuestions.join(u'\n')));
    QVERIFY(!mWin->SaveBB()->isEnabled());

    const auto after = Reread();
    // Reading the saved file must raise no notes.
    QVERIFY2(after->mLoadNotes.isEmpty(), qPrintable(after->mLoadNotes.join('\n')));
    // The block count is unchanged, so row + 1 still points at the same block.
    QCOMPARE(after->mBlock.size(), before->mBlock.size());
    const MEditClass &now = *after->mBlock[row + 1];
    QCOMPARE(now.mType, old.mType);
    QStringList expected;
    for (const auto &[field, value] : Pairs(stored)) {
        expected << field;
        // The field's name is put on both sides so a mismatch names the field in the failure.
        QCOMPARE(field + '=' + Field(now, field), field + '=' + value);
    }
    // Each listed field that is not expected to change must equal its value from before the edit.
    for (const QString &field : AllFields())
        if (!expected.contains(field))
            QCOMPARE(field + '=' + Field(now, field), field + '=' + Field(old, field));
}

QTEST_MAIN(tst_PanelFields)
#include "tst_PanelFields.moc"
