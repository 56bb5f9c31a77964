#include "motion/MotionTestKit.h"

#include "ChangedOnDisk.h"
#include "ExportThreads.h"
#include "FullCard.h"
#include "Screenshot.h"
#include "app/QuestionAnswers.h"
#include "app/TestFiles.h"
#include "app/ToolWindows.h"
#include "cardtools/FileDialogAnswer.h"
#include "common/AtomicSave.h"
#include "common/Common.h"
#include "link/ServoWin.h"
#include "pose/PoseTestKit.h"
#include "readout/ServoReturnWin.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/Pictures.h"
#include "support/StallCheck.h"
#include "support/ToneFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>

#include <atomic>
#include <cstring>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count; its allocator is not glibc's.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace MotionTestKit;

namespace {

const QString kPoseLine = QStringLiteral("Move(x,-80,100,-250,150,-20,-20,-100,250,-150,20,0,40,0,"
                                         "0,-30,600,400,30,-600,-400,x,x,x,400)");

QAction *Item(const char *name)
{
    MenuBar1::Get()->Refresh();
    return MenuBar1::Get()->Item(QLatin1String(name));
}

QByteArray Fixture(const QString &name)
{
    QFile file(QStringLiteral(RORU_MOTION_FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A line of `length` characters between `head` and `tail`, put into the
// script area as the user pastes it.
void PasteLine(QPlainTextEdit *edit, const QString &head, qsizetype length, const QString &tail)
{
    QApplication::clipboard()->setText(head + QString(length, QLatin1Char('0')) + tail);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// Samples of a sound of minutes: close to 6 minutes of 44.1 kHz stereo,
// seconds of decoding.
constexpr qint64 kLongBytes = qint64(60) << 20;
// Waits on the decoding of a long sound, which a busy machine stretches.
constexpr int kPatienceMs = 120000;

// The bytes the program has allocated and not freed.
qint64 HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// While it lives, answers the export's folder dialog with Cancel and counts
// how often it came up.
class FolderRefusal
{
public:
    FolderRefusal()
    {
        mPoll.setInterval(5);
        QObject::connect(&mPoll, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QStringLiteral("ExportFolderDialog")) {
                ++mAsked;
                static_cast<QDialog *>(modal)->reject();
            }
        });
        mPoll.start();
    }

    int Asked() const { return mAsked; }

private:
    QTimer mPoll;
    int mAsked = 0;
};

} // namespace

// The motion window as the user drives it: its controls, its files, its menus,
// and its pairing with the pose window.
class tst_MotionWin : public QObject
{
    Q_OBJECT

    QTemporaryDir mDocuments;
    QTemporaryDir mFiles;
    MotionWin *mWin = nullptr;

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        return WriteTestFile(mFiles, name, bytes);
    }

    void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        QVERIFY(mDocuments.isValid());
        QVERIFY(mFiles.isValid());
        UseDocuments(mDocuments.path());
    }

    void init()
    {
        mWin = MotionWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(mWin));
        QApplication::setActiveWindow(mWin);
    }

    void cleanup()
    {
        CloseMotionWindows();
        if (ServoReturnWin *r = ServoReturnWin::IfOpen())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!MotionWin::IfOpen());
        QVERIFY(!PoseWin::IfOpen());
    }

    void cleanupTestCase()
    {
        MenuBar1::Release();
        Pictures::Release();
    }

    void freshWindow()
    {
        QCOMPARE(mWin->windowTitle(), QString("Vizodiduze MOTION"));
        QCOMPARE(mWin->Content()->size(), QSize(750, 420));
        QCOMPARE(RowNames(mWin), QStringList {"Untitled1.txt"});
        QCOMPARE(mWin->flb()->currentRow(), 0);
        QCOMPARE(mWin->filenamelv()->text(), QString("Untitled1.txt"));
        QVERIFY(mWin->mEF()->toPlainText().isEmpty());
        QVERIFY(mWin->StartPB()->isEnabled());
        QVERIFY(!mWin->StopPB()->isEnabled());
        QVERIFY(mWin->SaveBB()->isEnabled());
        QCOMPARE(mWin->TorquePB(1)->text(), QString("ON"));
        QCOMPARE(mWin->TorquePB(0)->text(), QString("OFF"));
        QCOMPARE(mWin->mEF()->geometry(), QRect(155, 60, 595, 340));
        QCOMPARE(mWin->flb()->geometry(), QRect(0, 60, 145, 340));
        QCOMPARE(mWin->StartPB()->geometry(), QRect(650, 5, 80, 20));
        QVERIFY(Common::G().PoseWinOpen);
        QVERIFY(Item("FileNew")->isEnabled());
        QVERIFY(Item("FileOpen")->isEnabled());
        QVERIFY(Item("FileClose")->isEnabled());
        QVERIFY(!Item("FileExportAsTest")->isEnabled());
        QVERIFY(mWin->ExportLv()->isHidden());
        // A single blank is a script to export; none at all is not.
        QTest::keyClicks(mWin->mEF(), " ");
        QVERIFY(Item("FileExportAsTest")->isEnabled());
        QTest::keyClick(mWin->mEF(), Qt::Key_Backspace);
        QVERIFY(!Item("FileExportAsTest")->isEnabled());
        QCOMPARE(Item("FileSave")->isEnabled(), mWin->SaveBB()->isEnabled());

        // Every control carries its member's name.
        for (const char *name : {"TorquePB(1)", "TorquePB(0)", "PosePB", "mEF", "StartPB",
                 "PosePB1", "TrqLv", "flb", "TrqLv1", "BevelButton2", "BevelButton1", "SaveBB",
                 "filenamelv", "StopPB", "SoundPB", "ExportLv"})
            QVERIFY2(mWin->findChild<QWidget *>(name), name);
    }

    void screenshot()
    {
        TypeScript(mWin, kPoseLine + "\nTorqueON(x,1,1)\nPLAY(/card/voice/001a.wav,1000)");
        QVERIFY(SaveScreenshot(mWin, QStringLiteral("MotionWin.png")));
    }

    void reachableFromPaletteAndWindowMenu()
    {
        QVERIFY(ToolWindows::Available(Tool::Motion));
        QCOMPARE(ToolWindows::Get(Tool::Motion), static_cast<QWidget *>(mWin));
        mWin->close();
        QVERIFY(!MotionWin::IfOpen());
        ToolWindows::Open(Tool::Motion);
        mWin = MotionWin::IfOpen();
        QVERIFY(mWin);
        QVERIFY(mWin->isVisible());
    }

    void resizeKeepsAnchors()
    {
        mWin->resize(mWin->width() + 100, mWin->height() + 50);
        QTRY_COMPARE(mWin->Content()->size(), QSize(850, 470));
        QCOMPARE(mWin->mEF()->geometry(), QRect(155, 60, 695, 390));
        QCOMPARE(mWin->flb()->geometry(), QRect(0, 60, 145, 390));
        QCOMPARE(mWin->StartPB()->geometry(), QRect(750, 5, 80, 20));
        QCOMPARE(mWin->StopPB()->geometry(), QRect(750, 32, 80, 20));
        QCOMPARE(mWin->PosePB1()->geometry(), QRect(641, 17, 90, 20));
        QCOMPARE(mWin->PosePB()->geometry(), QRect(278, 17, 100, 20));
        QCOMPARE(mWin->minimumSize(), QSize(64, 64));
    }

    void closingPairs_data()
    {
        QTest::addColumn<bool>("poseOpen");
        QTest::addColumn<bool>("closeMotion");
        QTest::newRow("motion closes the pose window") << true << true;
        QTest::newRow("pose closes the motion window") << true << false;
        QTest::newRow("motion alone opens no pose window") << false << true;
    }

    void closingPairs()
    {
        QFETCH(bool, poseOpen);
        QFETCH(bool, closeMotion);
        if (poseOpen)
            QVERIFY(QTest::qWaitForWindowExposed(PoseWin::Get()));
        if (closeMotion)
            QVERIFY(mWin->close());
        else
            QVERIFY(PoseWin::IfOpen()->close());
        // No window was built only to be closed (it would linger until deleted).
        int poseWindows = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            poseWindows += w->inherits("PoseWin") ? 1 : 0;
        QCOMPARE(poseWindows, poseOpen ? 1 : 0);
        QVERIFY(!MotionWin::IfOpen());
        QVERIFY(!PoseWin::IfOpen());
        QVERIFY(!Common::G().PoseWinOpen);
        // A later window starts again with one untitled row.
        mWin = MotionWin::Get();
        QCOMPARE(RowNames(mWin), QStringList {"Untitled1.txt"});
    }

    void unsavedWorkAsks()
    {
        TypeScript(mWin, "TorqueON()");
        QVERIFY(mWin->HasUnsavedWork());
        QVERIFY(QTest::qWaitForWindowExposed(PoseWin::Get()));
        // Cancel keeps both windows and the text.
        AnswerPrompt(QMessageBox::Cancel);
        QVERIFY(!PoseWin::IfOpen()->close());
        QVERIFY(MotionWin::IfOpen());
        QVERIFY(PoseWin::IfOpen());
        QCOMPARE(mWin->mEF()->toPlainText(), QString("TorqueON()"));
        // Save asks for the untitled script's file, writes it, and both close.
        const QString file = mFiles.filePath("saved-on-close.txt");
        AnswerPrompt(QMessageBox::Save);
        AnswerFileDialog("ScriptSaveDialog", file);
        QVERIFY(mWin->close());
        QVERIFY(!PoseWin::IfOpen());
        QCOMPARE(Contents(file), QByteArray("TorqueON()"));
    }

    // The close question names every script whose changes it would drop: its
    // file, or a new script by its row; a script without changes is left out.
    void closingNamesEachScriptWithChanges()
    {
        TypeScript(mWin, "TorqueON()");
        const QString unchanged = WriteFile("c.txt", "Wait(10)");
        const QString changed = WriteFile("b.txt", "Wait(20)");
        // Leaving the new script asks for its file; refused, it keeps its text unsaved.
        AnswerFileDialog("ScriptSaveDialog", QString());
        mWin->OpenData(unchanged);
        mWin->OpenData(changed);
        QCOMPARE(RowNames(mWin), QStringList({"Untitled1.txt", "c.txt", "b.txt"}));
        TypeScript(mWin, "TorqueOFF()");
        {
            QuestionAnswers cancel({QMessageBox::Cancel});
            QVERIFY(!mWin->close());
            QCOMPARE(cancel.Asked().size(), 1);
            QCOMPARE(cancel.Asked().first().text,
                QString("Save the changes to these motion scripts before closing?\n"
                        "the new script \"Untitled1.txt\"\n\"%1\"")
                    .arg(QDir::toNativeSeparators(changed)));
        }
        // Leaving a script with a file writes it; with the new script saved
        // too, the question names the one file whose changes are left.
        mWin->flb()->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(Contents(changed), QByteArray("TorqueOFF()"));
        const QString saved = mFiles.filePath("untitled.txt");
        AnswerFileDialog("ScriptSaveDialog", saved);
        Click(mWin->SaveBB());
        QCOMPARE(Contents(saved), QByteArray("TorqueON()"));
        TypeScript(mWin, "TorqueON(x)");
        {
            QuestionAnswers discard({QMessageBox::Discard});
            QVERIFY(mWin->close());
            QCOMPARE(discard.Asked().size(), 1);
            QCOMPARE(discard.Asked().first().text,
                QString("Save the changes to \"%1\" before closing?")
                    .arg(QDir::toNativeSeparators(saved)));
        }
        QCOMPARE(Contents(saved), QByteArray("TorqueON()"));
        QCOMPARE(Contents(unchanged), QByteArray("Wait(10)"));
    }

    void writePoseOpensTheMotionWindow()
    {
        mWin->close();
        QVERIFY(!MotionWin::IfOpen());
        PoseWin *pose = PoseWin::Get();
        QVERIFY(QTest::qWaitForWindowExposed(pose));
        Click(pose->SetMovePB());
        mWin = MotionWin::IfOpen();
        QVERIFY(mWin);
        QCOMPARE(RowNames(mWin), QStringList {"Untitled1.txt"});
        QCOMPARE(mWin->mEF()->toPlainText(), pose->MakeTextPoseData() + "\n");
        // Pose (Read) inserts the same line over the selection.
        mWin->mEF()->selectAll();
        Click(mWin->PosePB());
        QCOMPARE(mWin->mEF()->toPlainText(), pose->MakeTextPoseData() + "\n");
    }

    void torqueButtonsFollowTheCheckBoxes()
    {
        Click(mWin->TorquePB(1));
        Click(mWin->TorquePB(0));
        const QString on = "TorqueON(x" + QString(",1").repeated(20) + ",x,x,x)";
        const QString off = "TorqueOFF(x" + QString(",0").repeated(20) + ",x,x,x)";
        QCOMPARE(mWin->mEF()->toPlainText(), on + "\n" + off + "\n");
    }

    void poseApply_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("selectLine");
        QTest::addColumn<bool>("applied");
        QTest::newRow("selected pose line") << kPoseLine << true << true;
        QTest::newRow("caret only") << kPoseLine << false << false;
        QTest::newRow("small letters")
            << QString(kPoseLine).replace("Move(", "move(") << true << false;
        QTest::newRow("too few fields") << "Move(x,-80,100)" << true << false;
    }

    void poseApply()
    {
        QFETCH(QString, line);
        QFETCH(bool, selectLine);
        QFETCH(bool, applied);
        PoseWin *pose = PoseWin::Get();
        const int before = PoseTestKit::SliderAngle(pose, 2);
        TypeScript(mWin, line);
        if (selectLine)
            mWin->mEF()->selectAll();
        Click(mWin->PosePB1());
        QCOMPARE(PoseTestKit::SliderAngle(pose, 2), applied ? -80 : before);
        QCOMPARE(pose->ServoCB(0)->isChecked(), false);
        if (applied) {
            QCOMPARE(PoseTestKit::SliderAngle(pose, 17), 600);
            QVERIFY(pose->ServoCB(1)->isChecked());
        }
    }

    void filesListAndSwitching()
    {
        const QString a = WriteFile("a.txt", "TorqueON()\r\nMove(0)");
        const QString b = WriteFile("b.txt", "TorqueOFF()");
        mWin->OpenData(a);
        mWin->OpenData(b);
        QCOMPARE(RowNames(mWin), (QStringList {"Untitled1.txt", "a.txt", "b.txt"}));
        QCOMPARE(mWin->mEF()->toPlainText(), QString("TorqueOFF()"));
        // The same file again selects its row instead of adding a second one.
        mWin->OpenData(mFiles.path() + "/./a.txt");
        QCOMPARE(mWin->flb()->count(), 3);
        QCOMPARE(mWin->flb()->currentRow(), 1);
        QCOMPARE(mWin->mEF()->toPlainText(), QString("TorqueON()\nMove(0)"));
        Click(mWin->BevelButton1());
        QCOMPARE(RowNames(mWin).last(), QString("Untitled4.txt"));
        QCOMPARE(mWin->filenamelv()->text(), QString("Untitled4.txt"));

        // Leaving an edited row that has a file writes it; a change of case counts.
        mWin->flb()->setCurrentRow(2);
        TypeScript(mWin, "torqueoff()");
        mWin->flb()->setCurrentRow(1);
        QCOMPARE(Contents(b), QByteArray("torqueoff()"));
        // An untouched row is not written (its CR LF stays as it was).
        mWin->flb()->setCurrentRow(0);
        QCOMPARE(Contents(a), QByteArray("TorqueON()\r\nMove(0)"));

        // Leaving an edited untitled row asks for its file and renames the row.
        TypeScript(mWin, "Move(0)");
        const QString named = mFiles.filePath("named.txt");
        AnswerFileDialog("ScriptSaveDialog", named);
        mWin->flb()->setCurrentRow(3);
        QCOMPARE(Contents(named), QByteArray("Move(0)"));
        QCOMPARE(RowNames(mWin).first(), QString("named.txt"));
        QVERIFY(!mWin->HasUnsavedWork());
    }

    // A line far longer than any script's is shown unwrapped: wrapping it
    // would hold the window for a minute. Scripts keep their wrapping.
    void longLinesOpenUnwrapped()
    {
        const QString longLine = WriteFile("long.txt", "Move(" + QByteArray(1000000, '0') + ")");
        const QString script = WriteFile("script.txt", "TorqueON()\r\nMove(0)");
        mWin->OpenData(longLine);
        QCOMPARE(mWin->mEF()->toPlainText().size(), 1000006);
        QCOMPARE(mWin->mEF()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(mWin->mEF()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        mWin->OpenData(script);
        QCOMPARE(mWin->mEF()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(mWin->mEF()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void saveButtonAndNoSelection()
    {
        TypeScript(mWin, "TorqueON()");
        const QString file = mFiles.filePath("saved.txt");
        AnswerFileDialog("ScriptSaveDialog", file);
        Click(mWin->SaveBB());
        QCOMPARE(Contents(file), QByteArray("TorqueON()"));
        QCOMPARE(mWin->filenamelv()->text(), QString("saved.txt"));
        // Save again writes at once, without a dialog.
        TypeScript(mWin, "TorqueOFF()");
        Click(mWin->SaveBB());
        QCOMPARE(Contents(file), QByteArray("TorqueOFF()"));

        // With no row shown there is nowhere for typed text to go.
        mWin->flb()->clearSelection();
        QVERIFY(!mWin->SaveBB()->isEnabled());
        QVERIFY(mWin->mEF()->isReadOnly());
        QVERIFY(mWin->mEF()->toPlainText().isEmpty());
        QVERIFY(mWin->filenamelv()->text().isEmpty());
        Click(mWin->BevelButton1());
        QVERIFY(!mWin->mEF()->isReadOnly());
    }

    // A script saved under a name typed without an extension gets ".TXT", so
    // that the window's own Open dialog lists it; a name with any extension
    // stays as typed. A file of the longer name is asked about, never
    // replaced silently.
    void typedNameGetsTheScriptKind_data()
    {
        QTest::addColumn<QString>("typed"); // below the card folder
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("answer"); // `written` exists; NoButton: it does not
        QTest::addColumn<bool>("listed"); // by the Open dialog's filter
        const int none = QMessageBox::NoButton;
        const int save = QMessageBox::Save;
        const int cancel = QMessageBox::Cancel;
        QTest::newRow("wave: .TXT added") << "wave"
                                          << "wave.TXT" << none << true;
        QTest::newRow("wave.txt kept") << "wave.txt"
                                       << "wave.txt" << none << true;
        QTest::newRow("wave.bak kept") << "wave.bak"
                                       << "wave.bak" << none << false;
        QTest::newRow("dot in a folder name: .TXT added") << "v1.2/wave"
                                                          << "v1.2/wave.TXT" << none << true;
        QTest::newRow("wave.TXT there: asked, Save replaces it") << "wave"
                                                                 << "wave.TXT" << save << true;
        QTest::newRow("wave.TXT there: asked, Cancel keeps it") << "wave"
                                                                << "wave.TXT" << cancel << true;
    }
    void typedNameGetsTheScriptKind()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(int, answer);
        QFETCH(bool, listed);
        QTemporaryDir card;
        QVERIFY(QDir(card.path()).mkpath("v1.2"));
        const QFileInfo file(card.filePath(written));
        const QByteArray before("Wait(10)");
        QList<QMessageBox::StandardButton> answers;
        if (answer != QMessageBox::NoButton) {
            WriteTestFile(card, written, before);
            answers << QMessageBox::StandardButton(answer);
        }
        TypeScript(mWin, "TorqueON()");
        {
            QuestionAnswers questions(answers);
            AnswerFileDialog("ScriptSaveDialog", card.filePath(typed));
            Click(mWin->SaveBB());
            QCOMPARE(questions.Asked().size(), answers.size());
            if (!answers.isEmpty()) {
                QCOMPARE(questions.Asked().first().name, QString("ReplaceQuestion"));
                QCOMPARE(questions.Asked().first().text,
                    QString("%1 already exists. Replace it?")
                        .arg(QDir::toNativeSeparators(file.filePath())));
            }
        }
        // Nothing is written under the name as typed when it differs.
        QCOMPARE(QDir(file.path()).entryList(QDir::Files), QStringList {file.fileName()});
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(Contents(file.filePath()), before);
            QCOMPARE(RowNames(mWin), QStringList {"Untitled1.txt"});
            QVERIFY(mWin->HasUnsavedWork());
            return;
        }
        QCOMPARE(Contents(file.filePath()), QByteArray("TorqueON()"));
        QCOMPARE(mWin->filenamelv()->text(), file.fileName());
        QVERIFY(!mWin->HasUnsavedWork());
        // Open starts beside the script, and its filter lists a script of the added name.
        const auto seen = AnswerFileDialog(QString());
        Click(mWin->BevelButton2());
        QVERIFY(seen->shown);
        QCOMPARE(seen->directory, file.absolutePath());
        QCOMPARE(seen->Lists(file.fileName()), listed);
    }

    // A sound name in Shift_JIS is no UTF-8: the line keeps its bytes when
    // another line is added and the script saved.
    void foreignBytesSurviveAnEditOfOtherLines()
    {
        QFile fixture(QStringLiteral(RORU_MOTION_FIXTURES "/shift_jis_play.txt"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray original = fixture.readAll();
        const QString file = WriteFile("shift_jis.txt", original);
        mWin->OpenData(file);
        QCOMPARE(mWin->filenamelv()->text(), QString("shift_jis.txt"));
        mWin->mEF()->setFocus();
        mWin->mEF()->moveCursor(QTextCursor::End);
        QTest::keyClicks(mWin->mEF(), "TorqueOFF()");
        Click(mWin->SaveBB());
        QCOMPARE(Contents(file),
            QByteArray("TorqueON()\nPLAY(/card/voice/\x83\x5c\x83\x8d.wav,1000)\nTorqueOFF()"));
    }

    // Characters the text area itself would show as a blank or a line break,
    // byte-order marks and bytes that are no UTF-8 stay as they are: opening
    // a script and moving on writes nothing, and a save after an edit
    // elsewhere writes them back with the file's own line ends.
    void untouchedBytesStay_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("lineEnd");
        // The path of the line 2 sound as playback reads it; empty for none.
        QTest::addColumn<QString>("playPath");
        const auto path = [](char16_t c) { return QString("a") + QChar(c) + "b.wav"; };
        QTest::newRow("no-break space in a sound path became a blank")
            << "nbsp_play.txt" << QByteArray("\n") << path(0x00A0);
        QTest::newRow("line separator split the line")
            << "line_separator_play.txt" << QByteArray("\n") << path(0x2028);
        QTest::newRow("paragraph separator split the line")
            << "paragraph_separator_play.txt" << QByteArray("\n") << path(0x2029);
        QTest::newRow("U+FDD0 split the line")
            << "frame_start_play.txt" << QByteArray("\n") << path(0xFDD0);
        QTest::newRow("U+FDD1 split the line")
            << "frame_end_play.txt" << QByteArray("\n") << path(0xFDD1);
        QTest::newRow("mark at the start dropped")
            << "mark_at_start.txt" << QByteArray("\n") << QString();
        QTest::newRow("mark after a foreign byte dropped")
            << "mark_after_foreign_byte.txt" << QByteArray("\n")
            << QString(QChar(0xDC83)) + QChar(0xFEFF) + "b.wav";
        QTest::newRow("Shift_JIS sound name replaced") << "shift_jis_play.txt" << QByteArray("\n")
                                                       << QString("/card/voice/") + QChar(0xDC83)
                + QChar(0x5C) + QChar(0xDC83) + QChar(0xDC8D) + ".wav";
        QTest::newRow("CR LF written as LF")
            << "crlf_play.txt" << QByteArray("\r\n") << QString("a.wav");
        QTest::newRow("lone CR written as LF")
            << "cr_play.txt" << QByteArray("\r") << QString("a.wav");
        QTest::newRow("LF after a CR LF line written as CR LF")
            << "mixed_ends.txt" << QByteArray("\r\n") << QString();
    }

    void untouchedBytesStay()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, lineEnd);
        QFETCH(QString, playPath);
        const QByteArray original = Fixture(fixture);
        QVERIFY(!original.isEmpty());
        const QString file = WriteFile(fixture, original);
        const QDateTime old(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        {
            QFile stamp(file);
            QVERIFY(stamp.open(QIODevice::ReadWrite));
            QVERIFY(stamp.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const QString other = WriteFile("other.txt", "TorqueOFF()");

        // Opened, never edited, another script opened: the first file is untouched.
        mWin->OpenData(file);
        QVERIFY(!mWin->HasUnsavedWork());
        mWin->OpenData(other);
        QCOMPARE(Contents(file), original);
        QCOMPARE(QFileInfo(file).lastModified().toUTC(), old);

        // Playback reads the sound line as written.
        mWin->OpenData(file);
        if (!playPath.isEmpty()) {
            Click(mWin->StartPB());
            QMessageBox *note = Note("ScriptError");
            QVERIFY(note);
            QVERIFY2(MessageText::Whole(note).contains("Line 2: \"" + playPath + "\""),
                qPrintable(MessageText::Whole(note)));
            CloseNotes();
        }

        // An edit of another line keeps every byte of the rest.
        mWin->mEF()->setFocus();
        mWin->mEF()->moveCursor(QTextCursor::End);
        QTest::keyClicks(mWin->mEF(), "TorqueOFF()");
        QTest::keyClick(mWin->mEF(), Qt::Key_Return);
        QTest::keyClicks(mWin->mEF(), "TorqueON()");
        Click(mWin->SaveBB());
        QCOMPARE(Contents(file), original + "TorqueOFF()" + lineEnd + "TorqueON()");
    }

    // Shift+Return breaks the line in the area; the script has a line end there too.
    void shiftReturnEndsALine()
    {
        const QString file = WriteFile("shift-return.txt", "TorqueON()");
        mWin->OpenData(file);
        mWin->mEF()->setFocus();
        mWin->mEF()->moveCursor(QTextCursor::End);
        QTest::keyClick(mWin->mEF(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(mWin->mEF(), "TorqueOFF()");
        Click(mWin->SaveBB());
        QCOMPARE(Contents(file), QByteArray("TorqueON()\nTorqueOFF()"));
    }

    // A line far past any script's, pasted, turns the wrapping off before it
    // is laid out; the window then takes the next key at once.
    void pastedLongLineIsShownUnwrapped_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::newRow("one line into an empty script") << QString() << "Move("
                                                       << ")";
        QTest::newRow("lines into the middle of a script") << "TorqueON()\nTorqueOFF()"
                                                           << "TorqueON()\nMove("
                                                           << ")\nTorqueOFF()\n";
    }

    void pastedLongLineIsShownUnwrapped()
    {
        QFETCH(QString, script);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        constexpr qsizetype kLength = 1000000;
        TypeScript(mWin, script);
        mWin->mEF()->moveCursor(QTextCursor::Start);
        mWin->mEF()->moveCursor(QTextCursor::Down);
        QCOMPARE(mWin->mEF()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        PasteLine(mWin->mEF(), head, kLength, tail);
        QCOMPARE(mWin->mEF()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(mWin->mEF()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        const qsizetype pasted = mWin->mEF()->document()->characterCount();
        QCOMPARE(pasted, script.size() + head.size() + kLength + tail.size() + 1);
        QTest::keyClick(mWin->mEF(), Qt::Key_X);
        QCOMPARE(mWin->mEF()->document()->characterCount(), pasted + 1);
        QVERIFY(mWin->mEF()->textCursor().block().text().contains("x"));
    }

    // A sound path megabytes long is quoted cut, as a field is.
    void hugeSoundPathGivesAShortMessage_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::newRow("Execute") << QString();
        QTest::newRow("export") << "FileExportAsTest";
    }

    void hugeSoundPathGivesAShortMessage()
    {
        QFETCH(QString, menuItem);
        PasteLine(mWin->mEF(), "PLAY(/card/", 1000000, ".wav,1000)");
        if (menuItem.isEmpty()) {
            Click(mWin->StartPB());
        } else {
            QApplication::setActiveWindow(mWin);
            QVERIFY(MenuBar1::Get()->Dispatch(menuItem));
        }
        QMessageBox *note = Note("ScriptError");
        QVERIFY(note);
        const QString text = MessageText::Whole(note);
        QVERIFY2(text.size() < 400, qPrintable(text));
        QVERIFY2(
            text.startsWith("Sound file is not found...\n\nLine 1: \"/card/000"), qPrintable(text));
    }

    void fullCardKeepsTheScript()
    {
        const QString file = WriteFile("kept.txt", "TorqueON()");
        mWin->OpenData(file);
        TypeScript(mWin, kPoseLine + "\n" + kPoseLine);
        const QStringList before = FullCard::Entries(mFiles.path());
        {
            FullCard full(16);
            QVERIFY2(full.holds(), "the file-size limit could not be lowered");
            Click(mWin->SaveBB());
        }
        QMessageBox *note = Note("SaveFailed");
        QVERIFY(note);
        QVERIFY2(MessageText::Whole(note).contains(file)
                && MessageText::Whole(note).contains(FullCard::Reason()),
            qPrintable(MessageText::Whole(note)));
        CloseNotes();
        QCOMPARE(Contents(file), QByteArray("TorqueON()"));
        QCOMPARE(FullCard::Entries(mFiles.path()), before);
        QVERIFY(mWin->HasUnsavedWork());
        QVERIFY(mWin->SaveBB()->isEnabled());
    }

    void droppedFilesOpen()
    {
        const QString one = WriteFile("drop1.txt", "TorqueON()");
        const QString two = WriteFile("drop2.TXT", "TorqueOFF()");
        const QString other = WriteFile("drop3.wav", "RIFF");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(mFiles.path()),
            QUrl::fromLocalFile(other), QUrl::fromLocalFile(two)});
        QWidget *target = mWin->flb()->viewport();
        QDragEnterEvent enter(
            QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QCOMPARE(RowNames(mWin), (QStringList {"Untitled1.txt", "drop1.txt", "drop2.TXT"}));
        QCOMPARE(mWin->mEF()->toPlainText(), QString("TorqueOFF()"));
        // Light blue and white rows in turn.
        QCOMPARE(mWin->flb()->item(0)->background().color(), QColor(0xD2, 0xED, 0xF5));
        QCOMPARE(mWin->flb()->item(1)->background().color(), QColor(Qt::white));
        QCOMPARE(mWin->flb()->item(2)->background().color(), QColor(0xD2, 0xED, 0xF5));
    }

    void soundButtonInsertsAPlayLine()
    {
        const QString wave = WriteFile("voice 1.wav", "RIFF....WAVE");
        AnswerFileDialog("SoundDialog", wave);
        Click(mWin->SoundPB());
        QCOMPARE(mWin->mEF()->toPlainText(), "PLAY(" + wave + ",1000)\n");
        // A path the line could not hold is refused, and nothing is inserted.
        QDir(mFiles.path()).mkpath("a,b");
        const QString comma = WriteTestFile(mFiles, "a,b/x.wav", "RIFF....WAVE");
        AnswerFileDialog("SoundDialog", comma);
        Click(mWin->SoundPB());
        QVERIFY(Note("SoundPathRefused"));
        QCOMPARE(mWin->mEF()->toPlainText(), "PLAY(" + wave + ",1000)\n");
        // Cancel leaves the text alone.
        AnswerFileDialog("SoundDialog", QString());
        Click(mWin->SoundPB());
        QCOMPARE(mWin->mEF()->toPlainText(), "PLAY(" + wave + ",1000)\n");
        // Brackets after the line's word are part of its path.
        QDir(mFiles.path()).mkpath("copy (2)");
        const QString brackets = WriteTestFile(mFiles, "copy (2)/x.wav", "RIFF....WAVE");
        AnswerFileDialog("SoundDialog", brackets);
        Click(mWin->SoundPB());
        QVERIFY(mWin->mEF()->toPlainText().contains("PLAY(" + brackets + ",1000)\n"));
    }

    void scriptErrorNamesTheLine()
    {
        TypeScript(mWin, "TorqueON()\n\nMove(x,x,x,1500)");
        Click(mWin->StartPB());
        QMessageBox *note = Note("ScriptError");
        QVERIFY(note);
        QVERIFY(MessageText::Whole(note).startsWith("Command Error...\n\nLine 3: servo 4"));
        QVERIFY(!mWin->IsPlaying());
        // Shown, not selected: a line written next goes in before it.
        QCOMPARE(Highlighted(mWin), QString("Move(x,x,x,1500)"));
        QVERIFY(!mWin->mEF()->textCursor().hasSelection());
        QCOMPARE(mWin->mEF()->textCursor().position(), int(QString("TorqueON()\n\n").size()));
    }

    // A sound line pasted without its line end, then Write Pose: both
    // commands stand on one line, which Execute and the export refuse,
    // naming it, instead of playing the sound and dropping the move.
    void joinedLineIsRefused_data()
    {
        QTest::addColumn<bool>("execute");
        QTest::newRow("Execute") << true;
        QTest::newRow("export") << false;
    }

    void joinedLineIsRefused()
    {
        QFETCH(bool, execute);
        const QString wave = mFiles.filePath("one.wav");
        QVERIFY(ToneFiles::Write(wave, ToneFiles::Form::Pcm16, {100}));
        TypeScript(mWin, kPoseLine + "\n");
        QApplication::clipboard()->setText("PLAY(" + wave + ",1000)");
        QTest::keyClick(mWin->mEF(), Qt::Key_V, Qt::ControlModifier);
        PoseWin *pose = PoseWin::Get();
        Click(pose->SetMovePB());
        const QString joined = "PLAY(" + wave + ",1000)" + pose->MakeTextPoseData();
        QCOMPARE(mWin->mEF()->toPlainText(), kPoseLine + "\n" + joined + "\n");
        FolderRefusal refusal;
        if (execute) {
            Click(mWin->StartPB());
        } else {
            QApplication::setActiveWindow(mWin);
            QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(Note("ScriptError"), kPatienceMs);
        const QString text = MessageText::Whole(Note("ScriptError"));
        QVERIFY2(text.startsWith("Command Error...\n\nLine 2: \"Move(x,"), qPrintable(text));
        QCOMPARE(Highlighted(mWin), joined);
        QVERIFY(!mWin->IsPlaying());
        QCOMPARE(refusal.Asked(), 0);
        QVERIFY(!Note("LineRefused"));
    }

    void playWithoutTheTesterSaysSo()
    {
        TypeScript(mWin, "TorqueON()");
        Click(mWin->StartPB());
        QMessageBox *note = Note("LineRefused");
        QVERIFY(note);
        QVERIFY(MessageText::Whole(note).contains("The servo tester is not connected."));
        QVERIFY(!mWin->IsPlaying());
        QVERIFY(!mWin->StopPB()->isEnabled());
    }

    void exportThroughTheMenu()
    {
        TypeScript(mWin, "TorqueON()");
        QApplication::setActiveWindow(mWin);
        QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
        QVERIFY(Note("ExportRefused"));
        CloseNotes();

        QTemporaryDir card;
        TypeScript(mWin, kPoseLine);
        AnswerFileDialog("ExportFolderDialog", card.path());
        QApplication::setActiveWindow(mWin);
        QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
        QTRY_COMPARE_WITH_TIMEOUT(mWin->ExportLv()->text(),
            "Program written into " + QDir::toNativeSeparators(card.path()), kPatienceMs);
        QCOMPARE(QFileInfo(card.filePath("tempsdmotion.DO4")).size(), 2584);
        QVERIFY(QFileInfo(card.filePath("voice")).isDir());
    }

    // The export decodes the script's sounds to check them while the window
    // goes on, as Execute does, and keeps none of their samples afterwards.
    void exportReadsSoundsOffTheWindowThread()
    {
        const QString longPath = mFiles.filePath("long.wav");
        QVERIFY(ToneFiles::WriteLong(longPath, {0, 1000, 44100, 2}, kLongBytes));
        TypeScript(mWin, "PLAY(" + longPath + ",100)");
        QTemporaryDir card;
        const qint64 heapBefore = HeapInUse();
        StallCheck::DecodeThreads decoding;
        decoding.Hold();
        AnswerFileDialog("ExportFolderDialog", card.path());
        QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
        // While the sound is read the window says so, and nothing is asked or written yet.
        QCOMPARE(mWin->cursor().shape(), Qt::BusyCursor);
        QVERIFY(!mWin->IsPlaying());
        QVERIFY(!QFileInfo::exists(card.filePath("tempsdmotion.DO4")));
        decoding.Release();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(card.filePath("tempsdmotion.DO4")), kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(mWin->cursor().shape(), Qt::ArrowCursor, kPatienceMs);
        QCOMPARE(QFileInfo(card.filePath("voice/long.wav")).size(), QFileInfo(longPath).size());
        QCOMPARE(decoding.OnWindowThread(), 0);
        QVERIFY(decoding.Elsewhere() > 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 keptMiB = (HeapInUse() - heapBefore) >> 20;
        qInfo("%lld MiB more in use after the export of a sound of %lld MiB", keptMiB,
            kLongBytes >> 20);
        QVERIFY2(keptMiB < (kLongBytes >> 20) / 2, qPrintable(QString::number(keptMiB)));
    }

    void closingAbandonsAnExportStillReading()
    {
        const QString longPath = mFiles.filePath("long.wav");
        QVERIFY(ToneFiles::WriteLong(longPath, {0, 1000, 44100, 2}, kLongBytes));
        TypeScript(mWin, "PLAY(" + longPath + ",100)");
        FolderRefusal refusal;
        StallCheck::DecodeThreads decoding;
        decoding.Hold();
        QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
        QPointer<MotionWin> guard(mWin);
        AnswerPrompt(QMessageBox::Discard);
        mWin->close();
        QTRY_VERIFY(guard.isNull());
        decoding.Release();
        // The decoding stops at its next chunk, and nothing follows it.
        QTRY_COMPARE_WITH_TIMEOUT(
            QThreadPool::globalInstance()->activeThreadCount(), 0, kPatienceMs);
        QCoreApplication::processEvents();
        QCOMPARE(refusal.Asked(), 0);
        QVERIFY(!Note("ScriptError") && !Note("ExportRefused") && !Note("ExportFailed"));
    }

    // The export writes the card off the window thread: a wait cursor and a
    // line under the buttons tell how far it has got, and nothing replaces a
    // file on the card until every file is written.
    void exportWritesOffTheWindowThread()
    {
        const QString two = mFiles.filePath("two.wav");
        const QString three = mFiles.filePath("three.wav");
        QVERIFY(ToneFiles::WriteLong(two, {0, 1000, 44100, 2}, qint64(2) << 20));
        QVERIFY(ToneFiles::WriteLong(three, {0, 1000, 44100, 2}, qint64(3) << 20));
        TypeScript(
            mWin, QStringLiteral("%1\nPLAY(%2,100)\nPLAY(%3,100)").arg(kPoseLine, two, three));
        QTemporaryDir card;
        ExportThreads writing;
        // Before the second sound: the line was last told of the first
        // sound, written.
        writing.HoldFrom(2);
        AnswerFileDialog("ExportFolderDialog", card.path());
        QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
        QTRY_VERIFY_WITH_TIMEOUT(writing.Holding(), kPatienceMs);
        QCOMPARE(mWin->cursor().shape(), Qt::BusyCursor);
        // The line may still show an earlier report (the first sound read,
        // not yet written); the window's next look at the export, which stands
        // at the hold, shows where it stands there.
        auto *look = mWin->findChild<QTimer *>(QStringLiteral("ExportTimer"));
        QVERIFY(look && look->isActive());
        QSignalSpy looked(look, &QTimer::timeout);
        QVERIFY(looked.wait(kPatienceMs));
        const QString told = mWin->ExportLv()->text();
        const QRegularExpression progress("Exporting, (\\d+) %: writing sound 1 of 2, two.wav");
        QVERIFY2(progress.match(told).hasMatch(), qPrintable(told));
        QVERIFY(mWin->ExportLv()->isVisible());
        QVERIFY(mWin->ExportLv()->fontMetrics().horizontalAdvance(mWin->ExportLv()->text())
            <= mWin->ExportLv()->contentsRect().width());
        QVERIFY(SaveScreenshot(mWin, QStringLiteral("MotionWin_exporting.png")));
        QVERIFY(!QFileInfo::exists(card.filePath("tempsdmotion.DO4")));
        QVERIFY(!QFileInfo::exists(card.filePath("voice/two.wav")));
        QVERIFY(!QFileInfo::exists(card.filePath("voice/three.wav")));
        // The window answers meanwhile.
        mWin->mEF()->moveCursor(QTextCursor::End);
        QTest::keyClicks(mWin->mEF(), "TorqueON()");
        QVERIFY(mWin->mEF()->toPlainText().endsWith("PLAY(" + three + ",100)TorqueON()"));
        writing.Release();
        QTRY_COMPARE_WITH_TIMEOUT(mWin->ExportLv()->text(),
            "Program and 2 sounds written into " + QDir::toNativeSeparators(card.path()),
            kPatienceMs);
        QCOMPARE(mWin->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(Contents(card.filePath("voice/two.wav")), Contents(two));
        QCOMPARE(Contents(card.filePath("voice/three.wav")), Contents(three));
        const qint64 program = QFileInfo(card.filePath("tempsdmotion.DO4")).size();
        QVERIFY(program > TestExport::kHeadBytes);
        // The first sound read and written is that share of the work, each
        // sound's bytes counted once read and once written.
        const qint64 first = 2 * QFileInfo(two).size();
        const qint64 all = first + 2 * QFileInfo(three).size() + program;
        QCOMPARE(progress.match(told).captured(1).toLongLong(), first * 100 / all);
        // Three files, the last chance to abandon and the renaming, none of
        // them on the window thread.
        QCOMPARE(writing.OnWindowThread(), 0);
        QCOMPARE(writing.Elsewhere(), 5);
        QVERIFY(!Note("ExportFailed"));
    }

    // The line an export shows is highlighted, not selected: Write Pose,
    // clicked in the pose window where that line cannot be seen, replaces
    // none of the script, and leaving the row writes every line into its
    // file. A line the user selects is still replaced.
    void writePoseAfterAnExportKeepsEveryLine()
    {
        const QString file = WriteFile("WAVE.TXT", WaveLines().join(u'\n').toUtf8());
        mWin->OpenData(file);
        QTemporaryDir card;
        AnswerFileDialog("ExportFolderDialog", card.path());
        QApplication::setActiveWindow(mWin);
        QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
        QTRY_COMPARE_WITH_TIMEOUT(mWin->ExportLv()->text(),
            "Program written into " + QDir::toNativeSeparators(card.path()), kPatienceMs);
        QCOMPARE(Highlighted(mWin), WaveLines().constLast());
        PoseWin *pose = PoseWin::Get();
        Click(pose->SetMovePB());
        ClickRow(mWin, 0);
        QStringList lines = WaveLines();
        lines.insert(5, pose->MakeTextPoseData());
        QCOMPARE(Contents(file), lines.join(u'\n').toUtf8());

        // The user selects the second line with its line end.
        ClickRow(mWin, 1);
        mWin->mEF()->setFocus();
        QTest::keyClick(mWin->mEF(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(mWin->mEF(), Qt::Key_Down);
        QTest::keyClick(mWin->mEF(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(mWin->mEF()->textCursor().selectedText(), lines[1] + QChar(0x2029));
        Click(pose->SetMovePB());
        ClickRow(mWin, 0);
        lines[1] = pose->MakeTextPoseData();
        QCOMPARE(Contents(file), lines.join(u'\n').toUtf8());
    }

    // Every export says on its line how it ended: written (where, how many
    // sounds), abandoned (nothing on the card changed) or failed (why, in a
    // note). Closing the window, Execute or another export abandons it up to
    // its last chance, before the renames: the card is then left as it was,
    // with no temporary file and no voice folder of the export's making.
    // Past that chance the line says the card is being updated, and the
    // abandon is answered with what happened.
    void exportSaysHowItEnded_data()
    {
        QTest::addColumn<QString>("how"); // what ends the export's wait, if anything
        QTest::addColumn<int>("step"); // held before: 2 the second sound, 4 the last chance,
                                       // 5 the renames; 0 none
        QTest::addColumn<bool>("hadVoice");
        QTest::addColumn<QString>("abandoning"); // the line right after the abandon
        QTest::addColumn<QString>("end"); // the line at the end; %1 the folder, %2 the other
        QTest::addColumn<bool>("changed"); // whether the card holds the new export
        const QString written = "Program and 2 sounds written into %1";
        const QString late = "Too late to abandon: written into %1";
        const QString lateNow = "Too late to abandon: the card is being updated…";
        const QString abandoning = "Abandoning the export…";
        const QString abandoned = "Export abandoned: no file on the card was changed.";
        QTest::newRow("written") << "" << 0 << false << "" << written << true;
        QTest::newRow("written over an older export, into a folder of a long name")
            << "long folder" << 0 << true << "" << written << true;
        QTest::newRow("closing between the sounds") << "close" << 2 << false << ""
                                                    << "" << false;
        QTest::newRow("closing before the renaming") << "close" << 4 << true << ""
                                                     << "" << false;
        QTest::newRow("closing past the last chance") << "close" << 5 << true << ""
                                                      << "" << true;
        QTest::newRow("Execute between the sounds")
            << "Execute" << 2 << true << abandoning << abandoned << false;
        QTest::newRow("Execute before the renaming")
            << "Execute" << 4 << false << abandoning << abandoned << false;
        QTest::newRow("Execute past the last chance")
            << "Execute" << 5 << true << lateNow << late << true;
        QTest::newRow("another export between the sounds")
            << "export" << 2 << false << abandoning << abandoned << false;
        QTest::newRow("another export past the last chance")
            << "export" << 5 << false << lateNow << late << true;
        // The line goes to the later export; how the earlier one ended comes in a note.
        QTest::newRow("another export writing before the earlier one stopped")
            << "export elsewhere" << 2 << true << "Writing the test program…"
            << QString(written).replace("%1", "%2") << false;
        QTest::newRow("another export writing while the earlier one finishes")
            << "export elsewhere" << 5 << true << "Writing the test program…"
            << QString(written).replace("%1", "%2") << true;
        QTest::newRow("failed, a folder where a sound goes")
            << "fail" << 0 << true << ""
            << "Export failed: no file on the card was changed." << false;
        QTest::newRow("failed among the renames")
            << "fail renaming" << 0 << true << ""
            << "Export failed part way: files on the card were replaced." << false;
    }

    void exportSaysHowItEnded()
    {
        QFETCH(QString, how);
        QFETCH(int, step);
        QFETCH(bool, hadVoice);
        QFETCH(QString, abandoning);
        QFETCH(QString, end);
        QFETCH(bool, changed);
        QLabel *line = mWin->ExportLv();
        // What the line says whole: a shortened name is whole in its tip.
        const auto says
            = [line] { return line->toolTip().isEmpty() ? line->text() : line->toolTip(); };
        const auto fits = [line] {
            return line->isVisible()
                && line->fontMetrics().horizontalAdvance(line->text())
                <= line->contentsRect().width();
        };
        const QString one = mFiles.filePath("one.wav");
        const QString two = mFiles.filePath("two.wav");
        QVERIFY(ToneFiles::Write(one, ToneFiles::Form::Pcm16, {100}));
        QVERIFY(ToneFiles::Write(two, ToneFiles::Form::Pcm16, {200}));
        TypeScript(mWin, QStringLiteral("%1\nPLAY(%2,100)\nPLAY(%3,100)").arg(kPoseLine, one, two));
        QTemporaryDir root;
        QString folder = root.path();
        if (how == "long folder") {
            folder = root.filePath(QString(200, QLatin1Char('f')));
            QVERIFY(QDir().mkpath(folder));
        }
        const QString card = QDir::toNativeSeparators(folder);
        WriteTestFile(
            root, QDir(root.path()).relativeFilePath(folder + "/tempsdmotion.DO4"), "old program");
        if (hadVoice) {
            QVERIFY(QDir(folder).mkpath("voice"));
            WriteTestFile(
                root, QDir(root.path()).relativeFilePath(folder + "/voice/one.wav"), "old one");
        }
        if (how == "fail")
            QVERIFY(QDir(folder).mkpath("voice/two.wav/in the way"));
        // The second rename meets a folder at the sound's name, after the first went through.
        std::atomic<int> renames {0};
        struct Seam
        {
            ~Seam() { AtomicSave::SetStepSeam(nullptr); }
        } seam;
        if (how == "fail renaming") {
            AtomicSave::SetStepSeam([&renames, folder](const QString &, const char *step) {
                if (std::strcmp(step, "rename") == 0 && ++renames == 2)
                    QDir(folder).mkpath("voice/two.wav/in the way");
                return 0;
            });
        }
        const QStringList before = FullCard::Entries(folder);
        const QStringList voiceBefore = FullCard::Entries(QDir(folder).filePath("voice"));
        QTemporaryDir other;
        const QString elsewhere = other.path();
        ExportThreads writing;
        if (step > 0)
            writing.HoldFrom(step);
        AnswerFileDialog("ExportFolderDialog", folder);
        QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
        QPointer<MotionWin> guard(mWin);
        if (step > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(writing.Holding(), kPatienceMs);
            if (step == 5) {
                QTRY_COMPARE_WITH_TIMEOUT(
                    line->text(), QString("Finishing: the card is being updated…"), kPatienceMs);
                QVERIFY(fits());
                QVERIFY(SaveScreenshot(mWin, "MotionWin_export_finishing.png"));
            }
            if (how == "close") {
                AnswerPrompt(QMessageBox::Discard);
                mWin->close();
                QTRY_VERIFY(guard.isNull());
            } else if (how == "Execute") {
                Click(mWin->StartPB());
                // Execute goes on as ever: the servo line is not open.
                QTRY_VERIFY_WITH_TIMEOUT(Note("LineRefused"), kPatienceMs);
            } else if (how == "export elsewhere") {
                AnswerFileDialog("ExportFolderDialog", elsewhere);
                QApplication::setActiveWindow(mWin);
                QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
                // The later export waits for the earlier one to end before it writes.
                QTRY_COMPARE_WITH_TIMEOUT(line->text(), abandoning, kPatienceMs);
            } else {
                FolderRefusal refusal;
                QApplication::setActiveWindow(mWin);
                QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
                QTRY_COMPARE_WITH_TIMEOUT(refusal.Asked(), 1, kPatienceMs);
            }
            if (guard) {
                QCOMPARE(line->text(), abandoning);
                QVERIFY(fits());
            }
            writing.Release();
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            QThreadPool::globalInstance()->activeThreadCount(), 0, kPatienceMs);
        QCoreApplication::processEvents();
        if (guard) {
            QTRY_COMPARE_WITH_TIMEOUT(says(),
                QString(end).replace("%1", card).replace("%2", QDir::toNativeSeparators(elsewhere)),
                kPatienceMs);
            QVERIFY2(fits(), qPrintable(line->text()));
            QCOMPARE(mWin->cursor().shape(), Qt::ArrowCursor);
            QVERIFY(SaveScreenshot(mWin,
                QStringLiteral("MotionWin_export_%1.png")
                    .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'))));
        }
        // A narrower window shortens the long name further; the line still says it whole.
        if (how == "long folder") {
            const QString whole = says();
            mWin->resize(mWin->width() - 150, mWin->height());
            QTRY_VERIFY(line->width() < 362 - 100);
            QCOMPARE(says(), whole);
            QVERIFY2(fits(), qPrintable(line->text()));
            QVERIFY(SaveScreenshot(mWin, "MotionWin_export_narrow.png"));
        }
        const bool fails = how.startsWith("fail");
        if (how == "export elsewhere") {
            QTRY_VERIFY_WITH_TIMEOUT(Note("EarlierExportEnded"), kPatienceMs);
            const QString note = Note("EarlierExportEnded")->text();
            const QString late = "The earlier export was past its last chance to be abandoned: "
                                 "it wrote the test program and 2 sounds into \""
                + card + "\".";
            const QString abandoned
                = "The earlier export was abandoned; no file on the card was changed.";
            QCOMPARE(note, step == 5 ? late : abandoned);
            QCOMPARE(Contents(QDir(elsewhere).filePath("voice/two.wav")), Contents(two));
        }
        if (guard && fails) {
            QTRY_VERIFY_WITH_TIMEOUT(Note("ExportFailed"), kPatienceMs);
            QVERIFY(Note("ExportFailed")->text().contains(QDir(folder).filePath("voice/two.wav")));
        } else {
            QVERIFY(!Note("ExportFailed"));
        }
        if (how == "fail renaming") {
            QCOMPARE(Contents(QDir(folder).filePath("voice/one.wav")), Contents(one));
            QCOMPARE(
                Contents(QDir(folder).filePath("tempsdmotion.DO4")), QByteArray("old program"));
            return;
        }
        if (changed) {
            QCOMPARE(Contents(QDir(folder).filePath("voice/one.wav")), Contents(one));
            QCOMPARE(Contents(QDir(folder).filePath("voice/two.wav")), Contents(two));
            QVERIFY(QFileInfo(QDir(folder).filePath("tempsdmotion.DO4")).size()
                > TestExport::kHeadBytes);
            return;
        }
        // The steps taken before the abandon, and all five of a later export.
        if (!fails)
            QCOMPARE(writing.Elsewhere(), step + (how == "export elsewhere" ? 5 : 0));
        QCOMPARE(FullCard::Entries(folder), before);
        QCOMPARE(FullCard::Entries(QDir(folder).filePath("voice")), voiceBefore);
        QCOMPARE(Contents(QDir(folder).filePath("tempsdmotion.DO4")), QByteArray("old program"));
        if (hadVoice)
            QCOMPARE(Contents(QDir(folder).filePath("voice/one.wav")), QByteArray("old one"));
    }

    // Two different sound files that the card's voice folder would hold under
    // one name: the export says so before it asks for a folder.
    void exportRefusesTwoSoundsOfOneName()
    {
        const QString one = mFiles.filePath("pc1/001a.wav");
        const QString two = mFiles.filePath("pc2/001a.wav");
        QVERIFY(QDir(mFiles.path()).mkpath("pc1") && QDir(mFiles.path()).mkpath("pc2"));
        QVERIFY(ToneFiles::Write(one, ToneFiles::Form::Pcm16, {100}));
        QVERIFY(ToneFiles::Write(two, ToneFiles::Form::Pcm16, {200}));
        TypeScript(mWin, QStringLiteral("PLAY(%1,1000)\nPLAY(%2,1000)").arg(one, two));
        FolderRefusal refusal;
        QVERIFY(MenuBar1::Get()->Dispatch("FileExportAsTest"));
        QTRY_VERIFY_WITH_TIMEOUT(Note("ExportRefused"), 30000);
        const QString text = MessageText::Whole(Note("ExportRefused"));
        QVERIFY2(text.contains(one) && text.contains(two), qPrintable(text));
        QCOMPARE(refusal.Asked(), 0);
    }

    void changedFileIsNotOverwrittenSilently_data() { ChangedOnDisk::AddChangeRows(); }
    void changedFileIsNotOverwrittenSilently()
    {
        QFETCH(ChangedOnDisk::Change, change);
        QTemporaryDir card;
        const QString file = WriteTestFile(card, "changed.txt", "TorqueON()");
        ChangedOnDisk::Prepare(file, change);
        mWin->OpenData(file);
        TypeScript(mWin, "TorqueOFF()");
        ChangedOnDisk::Make(file, change);
        if (ChangedOnDisk::Asks(change)) {
            const auto behind = ChangedOnDisk::Snapshot(card.path());
            ChangedOnDisk::Answer cancel(QMessageBox::Cancel);
            Click(mWin->SaveBB());
            QVERIFY2(ChangedOnDisk::Names(cancel.Text(), file), qPrintable(cancel.Text()));
            QCOMPARE(ChangedOnDisk::Snapshot(card.path()), behind);
            QVERIFY(mWin->HasUnsavedWork());
        }
        {
            ChangedOnDisk::Answer save(QMessageBox::Save);
            Click(mWin->SaveBB());
            QCOMPARE(save.Asked(), ChangedOnDisk::Asks(change));
        }
        QCOMPARE(Contents(file), QByteArray("TorqueOFF()"));
        QVERIFY(!mWin->HasUnsavedWork());
        // The window's own save is no change behind its back.
        TypeScript(mWin, "TorqueON()");
        {
            ChangedOnDisk::Answer none(QMessageBox::Cancel);
            Click(mWin->SaveBB());
            QVERIFY2(!none.Asked(), qPrintable(none.Text()));
        }
        QCOMPARE(Contents(file), QByteArray("TorqueON()"));
    }
};

QTEST_MAIN(tst_MotionWin)
#include "tst_MotionWin.moc"
