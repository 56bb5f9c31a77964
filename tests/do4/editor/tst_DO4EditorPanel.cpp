/*
 * Qt Test suite for the DO4 editor's block panel. Each test copies the every_type.DO4 fixture into
 * a fresh temporary folder, loads it, and selects a block by name. It then drives the panel's real
 * controls and checks the page shown, the Apply and Save buttons, the stored block, the written
 * file and the warning texts. Edits are written as "control=value" items joined by ';', which
 * EditControls splits and EditControl maps onto widgets. Modal dialogs are answered by ModalAnswer
 * objects, which must exist before the action that opens the dialog. The panel's change check runs
 * on a timer, so each test waits for it before looking at Apply.
 */
#include "Screenshot.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/PanelControls.h"
#include "do4/editor/PanelFixture.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/editor/ui/ColorRect.h"
#include "do4/editor/ui/PickerButton.h"
#include "do4/model/Do4Document.h"
#include "shell/MessageText.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

using namespace PanelFixture;
using PanelControls::Type;

// Answers the next modal dialog of its kind: a message box with `button`, a
// colour dialog with `colour`, a file dialog with `file`. What it showed is kept.
class ModalAnswer : public QObject
{
public:
    // Arguments choose which kind of dialog is answered. A non-empty `file` means file dialogs
    // only. A valid `colour` means colour dialogs. With neither, message boxes are answered with
    // `button`. Polling every 5 ms starts at once, so the object must outlive the action that
    // opens the dialog. Scoping it in a block ends the polling.
    explicit ModalAnswer(QMessageBox::StandardButton button, QColor colour = QColor(),
        const QString &file = QString())
        : mButton(button)
        , mColour(colour)
        , mFile(file)
    {
        connect(&mPoll, &QTimer::timeout, this, &ModalAnswer::Poll);
        mPoll.start(5);
    }
    // True once a dialog has been answered. `text` holds a message box's main and informative
    // text. `name` holds the modal's object name, or the file filters for a file dialog.
    bool seen = false;
    QString text;
    QString name;

private:
    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *files = qobject_cast<QFileDialog *>(modal); files && !mFile.isEmpty()) {
            Seen(modal);
            // This overwrites the object name that Seen stored with the joined name filters, which
            // the tests search for "*.DO4".
            name = files->nameFilters().join(u' ');
            files->selectFile(mFile);
            // The call goes through QDialog's public accept. That function is virtual, so the file
            // dialog's own accept still runs and takes the selected file.
            static_cast<QDialog *>(files)->accept();
        } else if (auto *dialog = qobject_cast<QColorDialog *>(modal);
                   dialog && mColour.isValid()) {
            Seen(modal);
            dialog->setCurrentColor(mColour);
            dialog->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal);
                   box && !mColour.isValid() && mFile.isEmpty()) {
            Seen(modal);
            text = MessageText::Whole(box) + u' ' + box->informativeText();
            box->button(mButton)->click();
        }
    }
    void Seen(QWidget *modal)
    {
        // Polling stops on the first answer, so each object answers exactly one dialog.
        mPoll.stop();
        seen = true;
        name = modal->objectName();
    }
    QTimer mPoll;
    QMessageBox::StandardButton mButton;
    QColor mColour;
    QString mFile;
};

// Returns the first row whose block has exactly this name, or -1 if none does.
int RowOf(DO4Editor *w, const QString &name)
{
    for (int r = 0; r < w->lbModel()->rowCount(); ++r)
        if (w->lbModel()->BlockAt(r)->mNameUTF == name)
            return r;
    return -1;
}

// One edit made on the panel's real controls: "control=value".
void EditControl(DO4Editor *w, const QString &key, const QString &value)
{
    // "return" and "busyN" toggle a checkbox with a click and ignore the value. A name that
    // matches no key aborts the run through qFatal.
    if (key == "name")
        Type(w->BlockNameEF(), value);
    else if (key == "next")
        w->NextPM()->setCurrentIndex(w->NextPM()->findText(value));
    else if (key == "false")
        w->FalsePM()->setCurrentIndex(w->FalsePM()->findText(value));
    else if (key == "return")
        QTest::mouseClick(w->ReturnCB(), Qt::LeftButton);
    else if (key == "speed")
        Type(w->PoseSpeedEF(), value);
    else if (key.startsWith("angle"))
        w->plb()->item(key.mid(5).toInt() - 2, 1)->setText(value);
    else if (key.startsWith("led"))
        Type(w->LEDEF(key.mid(3).toInt()), value);
    else if (key == "compOp")
        w->CompOpePM()->setCurrentIndex(value.toInt());
    else if (key == "compKind")
        w->CompVarTypePM()->setCurrentIndex(value.toInt());
    else if (key.startsWith("compVar"))
        Type(w->CompVarTF(key.mid(7).toInt()), value);
    else if (key.startsWith("compSize"))
        w->CompSizeCB(key.mid(8).toInt())->setCurrentText(value);
    else if (key == "calcOp")
        w->CalcOpePM()->setCurrentIndex(value.toInt());
    else if (key.startsWith("calcKind"))
        w->CalcVarTypePM(key.mid(8).toInt())->setCurrentIndex(value.toInt());
    else if (key.startsWith("calcVar"))
        Type(w->CalcVarTF(key.mid(7).toInt()), value);
    else if (key.startsWith("calcSize"))
        w->CalcSizeCB(key.mid(8).toInt())->setCurrentText(value);
    else if (key.startsWith("busy"))
        QTest::mouseClick(w->BusyWaitCB(key.mid(4).toInt()), Qt::LeftButton);
    else if (key == "file")
        Type(w->FileNameEF(), value);
    else if (key == "rw")
        Type(w->RWVarEF(), value);
    else if (key == "comment")
        Type(w->ComEF(), value);
    else if (key == "wait")
        Type(w->WaitTimeEF(), value);
    else
        qFatal("unknown control %s", qPrintable(key));
}

void EditControls(DO4Editor *w, const QString &edits)
{
    // Values cannot contain ';', because the edits are split on it before anything else.
    for (const QString &e : edits.split(';', Qt::SkipEmptyParts)) {
        const qsizetype at = e.indexOf('=');
        // The split is at the first '=' only, so "return=" gives the key "return" and an empty
        // value. A value may itself contain '='.
        EditControl(w, e.left(at), e.mid(at + 1));
    }
}

} // namespace

class tst_DO4EditorPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadingShowsThePageAndLeavesApplyOff_data();
    void loadingShowsThePageAndLeavesApplyOff();
    void editApplySaveReload_data();
    void editApplySaveReload();
    void refusedInputChangesNothing_data();
    void refusedInputChangesNothing();
    void nameLosesLineBreaksWhileTyping();
    void clearedSelectionShowsNoPage();
    void leavingAskedBeforeEditsAreLost();
    void closingAskedBeforeEditsAreLost();
    void savingAskedBeforeEditsAreLost();
    void selectTakesFilesOfThisCardOnly();
    void calcControlsFollowOperatorAndKind();
    void pickersFillAddressSizeAndKind();
    void ledFieldsSwatchesAndPicker();
    void servoRowsInLimbBands();
    void posePageScreenshot();
    void playPathTakesOnlyTheCardSeparator();

private:
    DO4Editor *Open();
    void Select(const QString &name);
    void WaitForCheck();
    QPointer<DO4Editor> mWin;
    // Recreated in init, so each test writes its own prog.DO4. Card tests change mPath before
    // calling Open.
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPath;
};

void tst_DO4EditorPanel::initTestCase()
{
    Common::ResetGlobals();
    Common::InitGlobals();
}

void tst_DO4EditorPanel::init()
{
    mWin = new DO4Editor;
    mDir = std::make_unique<QTemporaryDir>();
    mPath = mDir->filePath("prog.DO4");
}

void tst_DO4EditorPanel::cleanup()
{
    delete mWin.data();
    mDir.reset();
}

DO4Editor *tst_DO4EditorPanel::Open()
{
    // The fixture is copied to mPath and loaded from there. Save and reload therefore touch the
    // copy, never the fixture.
    const QByteArray bytes = ReadFile(QStringLiteral(RORU_DO4_FIXTURES "/every_type.DO4"));
    WriteFile(mPath, bytes);
    mWin->ShowData(mPath, bytes);
    return mWin;
}

void tst_DO4EditorPanel::Select(const QString &name)
{
    // Fails the check if the name is missing, then selects the row. It confirms that the editor's
    // Target is the block at that row.
    const int row = RowOf(mWin, name);
    QVERIFY2(row >= 0, qPrintable(name));
    mWin->lb()->selectRow(row);
    QCOMPARE(mWin->Target(), mWin->lbModel()->BlockAt(row));
}

// The change check runs 300 ms after the last edit.
void tst_DO4EditorPanel::WaitForCheck()
{
    // Waits up to 3 s for the change-check timer to go idle.
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->CheckPanelTimer()->isActive(), 3000);
}

void tst_DO4EditorPanel::loadingShowsThePageAndLeavesApplyOff_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("nextEnabled");
    QTest::addColumn<bool>("returnEnabled");
    QTest::addColumn<QString>("shown"); // a control and the text it shows
    // An empty name selects START. START and END share page 4, but only START keeps Next enabled.
    QTest::newRow("START") << "" << 4 << true << false << "";
    // "shown" names a control by object name and the text it must show. A line edit is read by its
    // text, otherwise a combo box by its current text.
    QTest::newRow("POSE") << QString::fromUtf8("立つ") << 1 << true << true << "PoseSpeedEF=500";
    QTest::newRow("Comp") << "Bits" << 2 << true << false << "";
    QTest::newRow("Calc xor") << "Xor" << 3 << true << false << "CalcOpePM=XOR";
    QTest::newRow("Call") << QString::fromUtf8("呼ぶ") << 5 << true << true << "";
    QTest::newRow("Read") << "Read" << 5 << true << false << "RWVarEF=0x0ff0";
    QTest::newRow("REM") << QString::fromUtf8("メモ") << 6 << true << false << "";
    QTest::newRow("WAIT") << "Wait" << 7 << true << false << "WaitTimeEF=1000";
    QTest::newRow("END") << "   END   " << 4 << false << false << "";
}

void tst_DO4EditorPanel::loadingShowsThePageAndLeavesApplyOff()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(bool, nextEnabled);
    QFETCH(bool, returnEnabled);
    QFETCH(QString, shown);

    DO4Editor *w = Open();
    Select(name);
    QCOMPARE(w->BlockPP()->currentIndex(), page);
    QCOMPARE(w->IDNumLB()->text(), QStringLiteral("ID%1").arg(w->Target()->mID));
    QCOMPARE(w->BlockNameEF()->toPlainText(), name);
    QVERIFY(w->NextPM()->isVisibleTo(w));
    QCOMPARE(w->NextPM()->isEnabled(), nextEnabled);
    QCOMPARE(w->ReturnCB()->isEnabled(), returnEnabled);
    if (!shown.isEmpty()) {
        const QString control = shown.section('=', 0, 0);
        QObject *c = w->findChild<QObject *>(control);
        QVERIFY(c);
        const QString text = qobject_cast<QLineEdit *>(c)
            ? qobject_cast<QLineEdit *>(c)->text()
            : qobject_cast<QComboBox *>(c)->currentText();
        QCOMPARE(text, shown.section('=', 1));
    }
    WaitForCheck();
    // Merely loading a block must not count as an edit, so Apply stays off.
    QVERIFY(!w->ApplyPB()->isEnabled());
}

void tst_DO4EditorPanel::editApplySaveReload_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    const QString pose = QString::fromUtf8("立つ");
    QTest::newRow("name") << "Bits"
                          << "name=Flags"
                          << "mNameUTF"
                          << "Flags";
    // "expected" is the value as the reread block reports it. This is not always what was typed:
    // speed 779 is stored as 38, and the WAIT time 2000 as 100.
    QTest::newRow("POSE speed") << pose << "speed=779"
                                << "mSpeed"
                                << "38";
    QTest::newRow("POSE angle") << pose << "angle9=-120"
                                << "mServo9"
                                << "-120";
    QTest::newRow("POSE left eye") << pose << "led0=FF8000"
                                   << "mLEDEyeL"
                                   << "255,128,0";
    // Typing "0A" into the mouth field gives a stored colour of 10,0,0. Only the red channel takes
    // the value.
    QTest::newRow("POSE mouth") << pose << "led2=0A"
                                << "mLEDMouth"
                                << "10,0,0";
    QTest::newRow("POSE return") << pose << "return="
                                 << "jumps"
                                 << "";
    QTest::newRow("Comp operator") << "Bits"
                                   << "compOp=2"
                                   << "mCalcOpeNum"
                                   << "2";
    // "shape" and "jumps" are summaries computed by the Field helper, not single members.
    QTest::newRow("Comp against a variable")
        << QString::fromUtf8("比べる") << "compKind=1;compVar1=0x0F02;compSize1=2"
        << "shape"
        << "2 ";
    QTest::newRow("Comp False") << "Bits"
                                << "false=3"
                                << "jumps"
                                << "";
    QTest::newRow("Calc keeps xor") << "Xor"
                                    << "name=Flip"
                                    << "mCalcOpeNum"
                                    << "8";
    QTest::newRow("Calc operator") << "Set"
                                   << "calcOp=1;calcKind1=0;calcVar0=0x0F00;calcVar1=5"
                                   << "shape"
                                   << "3 5";
    QTest::newRow("Call file") << QString::fromUtf8("呼ぶ") << "file=walk.DO4"
                               << "mExecFile"
                               << "walk.DO4";
    QTest::newRow("Play busy wait") << "Voice"
                                    << "busy1="
                                    << "mWait"
                                    << "0";
    QTest::newRow("Write address") << "Write"
                                   << "rw=0x0F10"
                                   << "mCalcVar2"
                                   << "0x0F10";
    QTest::newRow("REM comment") << QString::fromUtf8("メモ") << "comment=new note"
                                 << "mComment"
                                 << "new note";
    QTest::newRow("WAIT time") << "Wait"
                               << "wait=2000"
                               << "mWaitData"
                               << "100";
    QTest::newRow("END busy wait") << "   END   "
                                   << "busy0="
                                   << "mWait"
                                   << "0";
    QTest::newRow("START next") << ""
                                << "next=9"
                                << "jumps"
                                << "9";
}

void tst_DO4EditorPanel::editApplySaveReload()
{
    QFETCH(QString, block);
    QFETCH(QString, edits);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    DO4Editor *w = Open();
    Select(block);
    const qint32 id = w->Target()->mID;
    EditControls(w, edits);
    WaitForCheck();
    QVERIFY(w->ApplyPB()->isEnabled());
    QTest::mouseClick(w->ApplyPB(), Qt::LeftButton);
    // Apply turns itself off. After the next check, the page still shows nothing to apply, which
    // proves the page was refilled from the stored block.
    QVERIFY(!w->ApplyPB()->isEnabled());
    // The page shows the stored block again, and nothing is left to apply.
    WaitForCheck();
    QVERIFY(!w->ApplyPB()->isEnabled());
    QVERIFY(w->SaveBB()->isEnabled());
    QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
    QVERIFY(!w->SaveBB()->isEnabled());

    // A separate document parses the saved file. It must load without notes, and the edited block
    // is found again by the ID captured before the edit.
    Do4Document again;
    again.ShowData(mPath, ReadFile(mPath));
    QVERIFY2(again.mLoadNotes.isEmpty(), qPrintable(again.mLoadNotes.join('\n')));
    const auto reread = std::find_if(again.mBlock.begin(), again.mBlock.end(),
        [id](const Do4Document::Block &b) { return b->mID == id; });
    QVERIFY(reread != again.mBlock.end());
    // The Comp False edit is checked only on the last entry of the jump list.
    if (field == "jumps" && block == "Bits")
        QVERIFY(Jumps(**reread).endsWith(",3"));
    else
        QCOMPARE(Field(**reread, field), expected);
}

void tst_DO4EditorPanel::refusedInputChangesNothing_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("message");
    // "message" is a fragment that the refusal box must contain.
    QTest::newRow("negative speed") << QString::fromUtf8("立つ") << "speed=-20"
                                    << "speed";
    QTest::newRow("angle beyond the servo") << QString::fromUtf8("立つ") << "angle3=40000"
                                            << "angle";
    QTest::newRow("name with a quote") << "Bits"
                                       << "name=a\"b"
                                       << "name";
    QTest::newRow("size 3") << "Bits"
                            << "compSize0=3"
                            << "size";
    QTest::newRow("address not hex") << "Copy"
                                     << "calcVar2=0x0F0G"
                                     << "memory address";
    QTest::newRow("comment with a quote") << QString::fromUtf8("メモ") << "comment=\""
                                          << "comment";
    // The card has no no-break space; the plain text of the field would give a blank.
    const QString nbsp = QString::fromUtf8("a\u00a0b");
    QTest::newRow("name with a typed no-break space") << "Bits"
                                                      << "name=" + nbsp << "U+00A0";
    // Taking the typed line break out of the name rewrites the field.
    QTest::newRow("name with a no-break space and a line break") << "Bits"
                                                                 << "name=" + nbsp + "\rc"
                                                                 << "U+00A0";
    QTest::newRow("file with a typed no-break space")
        << QString::fromUtf8("呼ぶ") << "file=" + nbsp + ".DO4"
        << "U+00A0";
    QTest::newRow("comment with a typed no-break space")
        << QString::fromUtf8("メモ") << "comment=" + nbsp << "U+00A0";
}

void tst_DO4EditorPanel::refusedInputChangesNothing()
{
    QFETCH(QString, block);
    QFETCH(QString, edits);
    QFETCH(QString, message);

    DO4Editor *w = Open();
    Select(block);
    const QString before = w->Target()->mBlockUTF;
    EditControls(w, edits);
    WaitForCheck();
    QVERIFY(w->ApplyPB()->isEnabled());
    // Armed before Apply, because the refusal appears as a modal message box.
    ModalAnswer answer(QMessageBox::Ok);
    QTest::mouseClick(w->ApplyPB(), Qt::LeftButton);
    QVERIFY(answer.seen);
    QVERIFY2(answer.text.contains(message), qPrintable(answer.text));
    // A refused Apply leaves the stored block text and the dirty flag unchanged. The typed input
    // stays, so Apply remains enabled.
    QCOMPARE(w->Target()->mBlockUTF, before);
    QVERIFY(!w->IsDirty(false));
    // The edit stays on the page to be corrected.
    QVERIFY(w->ApplyPB()->isEnabled());
}

void tst_DO4EditorPanel::nameLosesLineBreaksWhileTyping()
{
    DO4Editor *w = Open();
    Select("Bits");
    QPlainTextEdit *name = w->BlockNameEF();
    name->selectAll();
    QTest::keyClicks(name, "A");
    // Return is swallowed while typing, and pasted line breaks of either kind are removed. The
    // cursor still ends right after the inserted text: "AB" at 2, then "ABCD" at 4.
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClicks(name, "B");
    QCOMPARE(name->toPlainText(), QString("AB"));
    QCOMPARE(name->textCursor().position(), 2);
    name->insertPlainText("\nC\r\nD");
    QCOMPARE(name->toPlainText(), QString("ABCD"));
    QCOMPARE(name->textCursor().position(), 4);
}

void tst_DO4EditorPanel::clearedSelectionShowsNoPage()
{
    DO4Editor *w = Open();
    QCOMPARE(w->TypeLB()->text(), QString("Not selected"));
    Select("Wait");
    // Clearing the selection leaves no target, shows page 0 and hides the name, Apply and ID
    // controls.
    w->lb()->clearSelection();
    QVERIFY(!w->Target());
    QCOMPARE(w->BlockPP()->currentIndex(), 0);
    QCOMPARE(w->TypeLB()->text(), QString("Not Selected"));
    QVERIFY(!w->BlockNameEF()->isVisibleTo(w) && !w->ApplyPB()->isVisibleTo(w));
    QVERIFY(!w->IDNumLB()->isVisibleTo(w));
}

void tst_DO4EditorPanel::leavingAskedBeforeEditsAreLost()
{
    DO4Editor *w = Open();
    Select("Bits");
    const Do4Document::Block bits = w->Target();
    Type(w->BlockNameEF(), "Flags");
    {
        // Cancel on the pending-edit question keeps the old block selected, with the typed name
        // still in the field.
        ModalAnswer cancel(QMessageBox::Cancel);
        w->lb()->selectRow(RowOf(w, "Wait"));
        QCOMPARE(cancel.name, QString("PanelPendingMessage"));
    }
    QCOMPARE(w->Target(), bits);
    QCOMPARE(w->BlockNameEF()->toPlainText(), QString("Flags"));
    {
        // Apply stores the pending name on Bits before the selection moves to Wait, which marks
        // the document dirty.
        ModalAnswer apply(QMessageBox::Apply);
        w->lb()->selectRow(RowOf(w, "Wait"));
        QVERIFY(apply.seen);
    }
    QCOMPARE(bits->mNameUTF, QString("Flags"));
    QCOMPARE(w->Target()->mNameUTF, QString("Wait"));
    QVERIFY(w->IsDirty(false));
    Type(w->WaitTimeEF(), "40");
    {
        // Discard drops the typed 40. The Wait block keeps its stored 50, and the renamed block is
        // reached under its new name, Flags.
        ModalAnswer discard(QMessageBox::Discard);
        w->lb()->selectRow(RowOf(w, "Flags"));
        QVERIFY(discard.seen);
    }
    QCOMPARE(w->Target(), bits);
    QCOMPARE(w->lbModel()->BlockAt(RowOf(w, "Wait"))->mWaitData, 50);
}

void tst_DO4EditorPanel::closingAskedBeforeEditsAreLost()
{
    DO4Editor *w = Open();
    Select("Wait");
    Type(w->WaitTimeEF(), "40");
    {
        ModalAnswer cancel(QMessageBox::Cancel);
        // With a pending edit cancelled, close returns false and the window and its field stay as
        // they were.
        QVERIFY(!w->close());
        QVERIFY(cancel.seen);
    }
    QVERIFY(w->isVisible());
    QCOMPARE(w->WaitTimeEF()->text(), QString("40"));
}

void tst_DO4EditorPanel::savingAskedBeforeEditsAreLost()
{
    DO4Editor *w = Open();
    Select("Bits");
    Type(w->BlockNameEF(), "Flags");
    WaitForCheck();
    QTest::mouseClick(w->ApplyPB(), Qt::LeftButton);
    Select("Wait");
    Type(w->WaitTimeEF(), "2000");
    {
        // Save with a pending edit asks first. Apply stores the edit, and the save then writes
        // both it and the earlier rename.
        ModalAnswer apply(QMessageBox::Apply);
        QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
        QVERIFY(apply.seen);
    }
    QVERIFY(!w->IsDirty(false));
    QCOMPARE(w->WaitTimeEF()->text(), QString("2000"));
    const QByteArray saved = ReadFile(mPath);
    QVERIFY(saved.contains("<wait data=\"100\"/>") && saved.contains("\"Flags\""));
}

void tst_DO4EditorPanel::selectTakesFilesOfThisCardOnly()
{
    // The program lies on a card; a file picked for a Call block must be on it too.
    QDir card(mDir->path());
    QVERIFY(card.mkpath("card/sub") && card.mkpath("other"));
    QVERIFY(WriteFile(card.filePath("card/STARTUP.XML"), "<x/>"));
    QVERIFY(WriteFile(card.filePath("other/STARTUP.XML"), "<x/>"));
    QVERIFY(WriteFile(card.filePath("card/sub/walk.DO4"), "x"));
    QVERIFY(WriteFile(card.filePath("other/run.DO4"), "x"));
    mPath = card.filePath("card/prog.DO4");
    DO4Editor *w = Open();
    Select(QString::fromUtf8("呼ぶ"));
    {
        ModalAnswer pick(QMessageBox::Ok, QColor(), card.filePath("card/sub/walk.DO4"));
        QTest::mouseClick(w->SelectPB(), Qt::LeftButton);
        // The file dialog offers *.DO4. The chosen file is stored relative to the program's folder
        // with "¥" as the separator: "sub¥walk.DO4".
        QVERIFY(pick.name.contains("*.DO4"));
    }
    QCOMPARE(w->FileNameEF()->toPlainText(), QString::fromUtf8("sub¥walk.DO4"));
    {
        // A file in the other folder is refused with a message, and the field keeps the previous
        // choice.
        ModalAnswer pick(QMessageBox::Ok, QColor(), card.filePath("other/run.DO4"));
        ModalAnswer message(QMessageBox::Ok);
        QTest::mouseClick(w->SelectPB(), Qt::LeftButton);
        QVERIFY(pick.seen && message.seen);
        QVERIFY2(message.text.contains("not on the card"), qPrintable(message.text));
    }
    QCOMPARE(w->FileNameEF()->toPlainText(), QString::fromUtf8("sub¥walk.DO4"));
}

void tst_DO4EditorPanel::calcControlsFollowOperatorAndKind()
{
    DO4Editor *w = Open();
    Select("Copy"); // one variable source, no operator
    QCOMPARE(w->CalcOpePM()->currentIndex(), 0);
    QVERIFY(!w->CalcVarTF(1)->isEnabled() && !w->CalcSizeCB(1)->isEnabled());
    QVERIFY(w->CalcSizeCB(0)->isEnabled());
    // Operator 1 enables the second source's kind, field, picker and size. Choosing kind 1 and
    // then kind 0 turns only the size off again.
    w->CalcOpePM()->setCurrentIndex(1);
    QVERIFY(w->CalcVarTypePM(1)->isEnabled() && w->CalcVarTF(1)->isEnabled());
    QVERIFY(w->CalcVarPM(1)->isEnabled() && w->CalcSizeCB(1)->isEnabled());
    w->CalcVarTypePM(1)->setCurrentIndex(1);
    w->CalcVarTypePM(1)->setCurrentIndex(0);
    QVERIFY(!w->CalcSizeCB(1)->isEnabled());
    w->CalcOpePM()->setCurrentIndex(0);
    QVERIFY(!w->CalcVarTypePM(1)->isEnabled() && !w->CalcVarTF(1)->isEnabled());
    // A Calc block whose second source is a constant loads with its size off.
    Select("Sub");
    QVERIFY(w->CalcVarTF(1)->isEnabled());
    // A second source loads with its size enabled only when its kind is index 1.
    QCOMPARE(w->CalcSizeCB(1)->isEnabled(), w->CalcVarTypePM(1)->currentIndex() == 1);
    Select("Bits");
    QCOMPARE(w->CompSizeCB(1)->isEnabled(), w->CompVarTypePM()->currentIndex() == 1);
    w->CompVarTypePM()->setCurrentIndex(0);
    QVERIFY(!w->CompSizeCB(1)->isEnabled());
    // "-" compares nothing: shown, but not offered.
    QVERIFY(!(
        w->CompOpePM()->model()->flags(w->CompOpePM()->model()->index(6, 0)) & Qt::ItemIsEnabled));
}

void tst_DO4EditorPanel::pickersFillAddressSizeAndKind()
{
    DO4Editor *w = Open();
    // The picker is driven by the index of this line in the global memory map list. The test fails
    // if the line is absent.
    const int ipBusy = static_cast<int>(Common::G().MemMapLines.indexOf("0x0B43,1,IPBusy"));
    QVERIFY(ipBusy >= 0);
    Select("Set");
    w->CalcVarTypePM(0)->setCurrentIndex(0);
    // Picking fills the address and size from that entry and switches the kind to index 1, which
    // enables the size.
    w->CalcVarPM(0)->Pick(ipBusy);
    QCOMPARE(w->CalcVarTF(0)->text(), QString("0x0B43"));
    QCOMPARE(w->CalcSizeCB(0)->currentText(), QString("1"));
    QCOMPARE(w->CalcVarTypePM(0)->currentIndex(), 1);
    QVERIFY(w->CalcSizeCB(0)->isEnabled());
    const int kind1 = w->CalcVarTypePM(1)->currentIndex();
    // Picker 2 fills field 2 only, and leaves source 1's kind alone.
    w->CalcVarPM(2)->Pick(ipBusy);
    QCOMPARE(w->CalcVarTF(2)->text(), QString("0x0B43"));
    QCOMPARE(w->CalcVarTypePM(1)->currentIndex(), kind1);
    {
        // Select runs with unapplied picker edits, so a Discard answer is armed before it.
        ModalAnswer discard(QMessageBox::Discard);
        Select("Bits");
        QVERIFY(discard.seen);
    }
    w->CompVarTypePM()->setCurrentIndex(0);
    w->CompVarPM(1)->Pick(ipBusy);
    QCOMPARE(w->CompVarTF(1)->text(), QString("0x0B43"));
    QCOMPARE(w->CompVarTypePM()->currentIndex(), 1);
    QVERIFY(w->CompSizeCB(1)->isEnabled());
    {
        ModalAnswer discard(QMessageBox::Discard);
        Select("Read");
    }
    w->RWVarPM()->Pick(ipBusy);
    QCOMPARE(w->RWVarEF()->text(), QString("0x0B43"));
}

void tst_DO4EditorPanel::ledFieldsSwatchesAndPicker()
{
    DO4Editor *w = Open();
    Select(QString::fromUtf8("立つ"));
    // With both eyes linked, typing the left eye's field recolours only its own swatch and
    // LEDEyeLC.
    w->LedEyeBothCB()->setChecked(true);
    const QColor right = w->LEDRT(1)->FillColor();
    Type(w->LEDEF(0), "FF8000");
    QCOMPARE(w->LEDRT(0)->FillColor(), QColor(255, 128, 0));
    QCOMPARE(w->LEDEyeLC(), QColor(255, 128, 0));
    // Typing never mirrors.
    QCOMPARE(w->LEDRT(1)->FillColor(), right);
    // The mouth field drives the red channel only: "00" gives black and "FF" gives pure red.
    Type(w->LEDEF(2), "00");
    QCOMPARE(w->LEDRT(2)->FillColor(), QColor(0, 0, 0));
    Type(w->LEDEF(2), "FF");
    QCOMPARE(w->LEDRT(2)->FillColor(), QColor(255, 0, 0));
    {
        // A picked colour for the right eye goes to both eyes while both are alike.
        ModalAnswer pick(QMessageBox::Ok, QColor(10, 20, 30));
        // Clicking a swatch opens the colour dialog. A colour picked for the right eye fills both
        // eye fields with "0A141E".
        QTest::mouseClick(w->LEDRT(1), Qt::LeftButton);
        QVERIFY(pick.seen);
    }
    QCOMPARE(w->LEDEF(0)->text(), QString("0A141E"));
    QCOMPARE(w->LEDEF(1)->text(), QString("0A141E"));
    QCOMPARE(w->LEDRT(0)->FillColor(), QColor(10, 20, 30));
    {
        ModalAnswer pick(QMessageBox::Ok, QColor(200, 50, 50));
        QTest::mouseClick(w->LEDRT(2), Qt::LeftButton);
        QVERIFY(pick.seen);
    }
    // A colour picked for the mouth is reduced to one field value. 200,50,50 becomes "19", and the
    // mouth shows 199,0,0.
    QCOMPARE(w->LEDEF(2)->text(), QString("19"));
    QCOMPARE(w->LEDMouthCx(), QColor(199, 0, 0));
}

void tst_DO4EditorPanel::servoRowsInLimbBands()
{
    DO4Editor *w = Open();
    Select(QString::fromUtf8("立つ"));
    QTableWidget *grid = w->plb();
    // Twenty servo rows. The last one is labelled 21, so the labels start at 2. The label column
    // is read-only.
    QCOMPARE(grid->rowCount(), 20);
    QCOMPARE(grid->item(19, 0)->text(), QString("21"));
    QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
    // Servo 7 is the first of the second band, servo 12 stands alone in white.
    const QList<QPair<int, QColor>> rows
        = {{0, QColor(0xFF, 0xFD, 0xD5)}, {5, QColor(0xFF, 0xD5, 0xD5)}, {10, Qt::white},
            {11, QColor(0xE6, 0xD5, 0xFF)}, {19, QColor(0xD5, 0xFF, 0xE7)}};
    // Each row is scrolled into view before sampling, because grab only paints visible cells. The
    // pixel 3 px inside the column-3 cell gives its band colour.
    for (const auto &[row, colour] : rows) {
        grid->scrollToItem(grid->item(row, 3));
        const QRect cell = grid->visualItemRect(grid->item(row, 3));
        const QImage image = grid->viewport()->grab().toImage();
        QCOMPARE(QColor(image.pixel(cell.left() + 3, cell.top() + 3)), colour);
    }
}

void tst_DO4EditorPanel::posePageScreenshot()
{
    DO4Editor *w = Open();
    Select(QString::fromUtf8("立つ"));
    Type(w->LEDEF(0), "FF8000");
    WaitForCheck();
    // The screenshot captures a page with an unapplied edit, so Apply shows enabled.
    QVERIFY(w->ApplyPB()->isEnabled());
    QVERIFY(SaveScreenshot(w, "do4editor_pose_page.png"));
    {
        // Switching to Xor with that edit pending asks, and Discard lets the switch go ahead.
        ModalAnswer discard(QMessageBox::Discard);
        Select("Xor");
    }
    QVERIFY(SaveScreenshot(w, "do4editor_calc_page.png"));
}

// A Play block on a card whose voice folder holds the sound: a "/" typed for
// the separator is refused on Apply, saying why; the "¥" path is stored and
// names the file.
void tst_DO4EditorPanel::playPathTakesOnlyTheCardSeparator()
{
    QDir card(mDir->path());
    QVERIFY(card.mkpath("card/voice"));
    QVERIFY(WriteFile(card.filePath("card/STARTUP.XML"), "<x/>"));
    QVERIFY(WriteFile(card.filePath("card/voice/001a.wav"), "RIFF"));
    QVERIFY(WriteFile(card.filePath("card/voice/002a.wav"), "RIFF"));
    mPath = card.filePath("card/prog.DO4");
    DO4Editor *w = Open();
    Select("Voice");
    // Kept so the test can confirm that the refused path never reached the block.
    const QString stored = w->Target()->mExecFile;
    Type(w->FileNameEF(), "voice/002a.wav");
    WaitForCheck();
    QVERIFY(w->ApplyPB()->isEnabled());
    {
        ModalAnswer answer(QMessageBox::Ok);
        QTest::mouseClick(w->ApplyPB(), Qt::LeftButton);
        QVERIFY(answer.seen);
        QVERIFY2(answer.text.contains(QString::fromUtf8(
                     "The file name may not hold \"/\": the card's folders are separated by "
                     "\"¥\".")),
            qPrintable(answer.text));
    }
    // After the refusal, the block, the dirty flag and the page's pending input are all as they
    // were before Apply.
    QCOMPARE(w->Target()->mExecFile, stored);
    QVERIFY(!w->IsDirty(false));
    QVERIFY(w->ApplyPB()->isEnabled());

    Type(w->FileNameEF(), QString::fromUtf8("voice¥002a.wav"));
    WaitForCheck();
    QTest::mouseClick(w->ApplyPB(), Qt::LeftButton);
    QCOMPARE(w->Target()->mExecFile, QString::fromUtf8("voice¥002a.wav"));
    // The stored "¥" path is resolved against the card and must name the canonical path of
    // voice/002a.wav.
    const CardPath::Result found = w->Doc().FindExecFile(w->Target()->mExecFile);
    QVERIFY2(found.ok(), qPrintable(found.error));
    QCOMPARE(found.path, QFileInfo(card.filePath("card/voice/002a.wav")).canonicalFilePath());
}

QTEST_MAIN(tst_DO4EditorPanel)
#include "tst_DO4EditorPanel.moc"
