#pragma once

#include "link/LineArbiter.h"
#include "motion/MotionStepper.h"
#include "motion/TestExport.h"
#include "shell/UnsavedWork.h"
#include "voice/SoundFile.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <utility>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class SoundPlayer;
namespace TestExport {
struct Program;
}

// The motion script window: a list of open scripts, the script being edited,
// buttons that insert pose, torque and sound lines, playback on the robot and
// the export of a test program for the card. Opens and closes with the pose
// window.
class MotionWin : public QWidget, public UnsavedWork
{
    Q_OBJECT

public:
    static constexpr int kWidth = 750;
    static constexpr int kHeight = 420;

    // The open motion window, or a new, visible one with one untitled script.
    static MotionWin *Get();
    // The open motion window, or null; never creates one.
    static MotionWin *IfOpen();

    // Control accessors; null for an index without a member.
    QPushButton *TorquePB(int index) const;
    QPushButton *PosePB() const { return mPosePB; }
    QPlainTextEdit *mEF() const { return mEditField; }
    QPushButton *StartPB() const { return mStartPB; }
    QTimer *Timer1() const { return mTimer1; }
    QTimer *Timer2() const { return mTimer2; }
    QPushButton *PosePB1() const { return mPosePB1; }
    QLabel *TrqLv() const { return mTrqLv; }
    QListWidget *flb() const { return mFlb; }
    QLabel *TrqLv1() const { return mTrqLv1; }
    QToolButton *BevelButton2() const { return mBevelButton2; }
    QToolButton *BevelButton1() const { return mBevelButton1; }
    QToolButton *SaveBB() const { return mSaveBB; }
    QLabel *filenamelv() const { return mFilenamelv; }
    QPushButton *StopPB() const { return mStopPB; }
    QPushButton *SoundPB() const { return mSoundPB; }
    QWidget *Content() const { return mContent; }

    // The line that tells how far the test export has written the card, and
    // then how it ended; hidden until the first export writes.
    QLabel *ExportLv() const { return mExportLv; }

    // Inserts a line (and a line end) over the selection of the script.
    void DoReadPose(const QString &s);
    void MakeNewData();
    void ChangeData(int row);
    void SaveData();
    // Opens `file` as a new row, or selects the row that already holds it;
    // an empty path asks for a file.
    void OpenData(const QString &file);
    void MakeTempSdMotion();

    // From Execute until the run's last step, also while Execute still reads
    // the script's sounds and no step has gone yet; not while an export reads them.
    bool IsPlaying() const;
    const MotionStepper &Stepper() const { return mStepper; }
    // Whether any row holds text that is not in its file (or, untitled, any text).
    bool HasUnsavedWork() const;
    // Asks while there is unsaved work, naming each script that has some.
    bool MayClose() override;
    void CancelClose() override;

signals:
    // A step left for the line (or its sound started), with its source line.
    void StepSent(int line);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void TorquePB_Action(int index);
    void PosePB_Action();
    void StartPB_Action();
    void Timer1_Action();
    void Timer2_Action();
    void PosePB1_Action();
    void flb_Change();
    void BevelButton2_Action();
    void BevelButton1_Action();
    void SaveBB_Action();
    void StopPB_Action();
    void SoundPB_Action();

private:
    MotionWin();
    ~MotionWin() override;

    void Layout();
    void CreateControls();
    void CreateControls0();
    void SetTabOrder();
    void ConnectHandlers();
    void AddMenuHandlers();
    void Event_Open();
    void Event_Close();
    void Event_EnableMenuItems();
    bool FileClose_Action();
    bool FileNew_Action();
    bool FileOpen_Action();
    bool FileSave_Action();
    bool FileExportAsTest_Action();

    void PlaceControls();
    // Puts a script into the text area, unwrapped when a line is longer than any script's.
    void ShowScript(const QString &text);
    void SetUnwrapped(bool unwrapped);
    // Typed or pasted text with a line longer than any script's turns the
    // wrapping off before the line is laid out.
    void UnwrapLongLines(int position, int added);
    // Highlights a step's line, puts the cursor at its start and scrolls it to
    // the sixth visible line; the line is not selected.
    void ShowLine(int line, int length);
    // Arms a step timer for `targetNs` on the run's clock.
    void ArmStepTimer(QTimer *timer, qint64 targetNs);
    // Spins out the last moment before `targetNs` (a millisecond or two).
    void WaitUntil(qint64 targetNs) const;
    // When, on the run's clock, the run's last packet has left for the wire
    // (now or earlier when it has).
    qint64 WireFreeNs() const;
    // Says that the line is too slow for the script's times from `line` on.
    void NoteLate(int line);
    void EndPlayback();
    // Holds the line when the steps need it and starts the step timers;
    // false after a message when the line cannot be held.
    bool BeginRun();
    // The one way a step reaches the line: through the arbiter, under the run's hold.
    LineArbiter::Outcome SendStep(const MotionScript::Step &step);
    void PlaySound(qsizetype index);
    void TellNoSound(const QString &problem);
    // The samples of each sound the script's check has read, by the path its line names.
    using DecodedSounds = QHash<QString, SoundFile::Pcm>;
    // Each sound the script names, opened once, in the order its lines name them.
    using OpenedSounds = QList<std::pair<QString, std::shared_ptr<SoundFile::Reader>>>;
    // Parses with each sound's header read, the file kept open in `opened`:
    // what can be told before any samples are decoded.
    static MotionScript::ParseResult ParseOpening(const QString &script, OpenedSounds &opened);
    // Whether any opened sound has samples left to decode.
    static bool HasSamples(const OpenedSounds &opened);
    // Decodes the opened sounds in order up to the first the check refuses,
    // where the parse stops; `goOn` as for SoundFile::Reader::Decode.
    static DecodedSounds DecodeSounds(
        const OpenedSounds &opened, const SoundFile::Reader::GoOn &goOn);
    // Parses with the sounds as they were decoded, so the script's message is
    // the one a check that decoded each sound in its turn gives.
    static MotionScript::ParseResult ParseDecoded(
        const QString &script, const DecodedSounds &decoded);
    // Takes the parsed script into the step queue and its sounds into players;
    // false after the script's message.
    bool TakeScript(const MotionScript::ParseResult &result, const DecodedSounds &decoded);
    // Selects the failing line and shows the script's message.
    void TellScriptError(const MotionScript::ParseResult &result);
    // What the sounds are read for: the run of Execute, or the test export.
    enum class SoundUse { Run, Export };
    // Decodes the opened sounds on the thread pool; SoundsRead goes on from there.
    void ReadSounds(const QString &script, const OpenedSounds &opened, SoundUse use);
    void SoundsRead();
    // Stops waiting for the sounds of an Execute or an export: it never goes on.
    void AbandonSoundRead();
    // The export once the script's sounds have been checked: asks for the
    // folder and writes the test program there.
    void ExportScript(const MotionScript::ParseResult &result);
    // Writes the test program and its sounds into `folder` on the thread
    // pool; ExportEnded goes on from there.
    void WriteExport(const QString &folder, const TestExport::Program &program);
    void ShowExportProgress();
    // Says on the export line how the export ended, or in a note when a
    // later export has the line by now.
    struct ExportRun;
    void ExportEnded(std::shared_ptr<ExportRun> run);
    // Abandons the latest export's write: it stops at its next report and
    // leaves the card as it was, unless it is already replacing the card's
    // files. Its line says which, and how it ended once it has.
    void AbandonExportWrite();
    // For the window's close: every export is abandoned and nothing of it
    // comes back to the window.
    void LetGoOfExports();
    // Shows the line's lead and then its tail (a folder or file name),
    // shortened in its middle when the line is too narrow.
    void SetExportLine(const TestExport::Line &line);
    void ShowExportLine();
    // One player per play step; `decoded` holds the files the script's check has read.
    void PrepareSounds(const QList<MotionScript::Step> &steps, const DecodedSounds &decoded);
    bool LineNeeded(const QList<MotionScript::Step> &steps) const;

    // The shown script as its file will hold it: none of its characters
    // replaced by the script area's own line breaks or blanks.
    QString ScriptText() const;
    // The text a row holds now: the script area's for the shown row.
    QString RowText(int row) const;
    bool RowModified(int row) const;
    // The row's script as a question names it: its file, or a new script's row name.
    QString RowDescription(int row) const;
    // Writes a row's text to its file, asking for a file when it has none;
    // false when cancelled or the write failed (after a message).
    bool SaveRow(int row, const QString &text);
    QString AskScriptFile(const QString &proposed);
    // Files dropped on the list open as scripts; true when the event was one of those.
    bool FileDropEvent(QEvent *event);
    void AddRow(
        const QString &name, const QString &file, const QString &text, const QString &lineEnd);
    void SelectRow(int row);
    void ShowNote(const QString &objectName, const QString &text);

    QWidget *mContent = nullptr;
    std::array<QPushButton *, 2> mTorquePB {};
    QPushButton *mPosePB = nullptr;
    QPlainTextEdit *mEditField = nullptr;
    QPushButton *mStartPB = nullptr;
    QTimer *mTimer1 = nullptr;
    QTimer *mTimer2 = nullptr;
    QPushButton *mPosePB1 = nullptr;
    QLabel *mTrqLv = nullptr;
    QListWidget *mFlb = nullptr;
    QLabel *mTrqLv1 = nullptr;
    QToolButton *mBevelButton2 = nullptr;
    QToolButton *mBevelButton1 = nullptr;
    QToolButton *mSaveBB = nullptr;
    QLabel *mFilenamelv = nullptr;
    QPushButton *mStopPB = nullptr;
    QPushButton *mSoundPB = nullptr;

    MotionStepper mStepper;
    int mTargetNum = -1; // the row shown in the script area
    QString mTargetFile; // its file, empty when untitled
    // Runs from Execute; the steps fall due on it.
    QElapsedTimer mClock;
    // The run's hold on the line; 0 while none is held.
    LineArbiter::Ticket mTicket = 0;
    // Ends the run when the line goes away under it.
    QMetaObject::Connection mLineLost;
    // The wire mark of the run's last packet; 0 before the first.
    qint64 mWireMark = 0;
    // The line from which the run goes late, as its steps outrun the line's
    // rate; said once its step has been sent. 0 when the script keeps its times.
    int mLateLine = 0;
    // One sound per play step, in script order, loaded when the script is read.
    QList<std::shared_ptr<SoundPlayer>> mSound;
    qsizetype mSoundsTaken = 0;
    bool mToldNoSound = false;
    // The sounds of an Execute or an export being decoded off the window
    // thread; null otherwise.
    QFutureWatcher<DecodedSounds> *mSoundRead = nullptr;
    SoundUse mSoundUse = SoundUse::Run;
    // The test exports writing the card off the window thread that have not
    // ended yet, oldest first; all but the last were abandoned, it perhaps too.
    QList<std::shared_ptr<ExportRun>> mExports;
    // The exports begun so far; the export line tells of the latest.
    quint64 mExportsBegun = 0;
    QLabel *mExportLv = nullptr;
    // What the export line says; the tail gives way when the line is narrow.
    TestExport::Line mExportLine;
    // Shows on mExportLv how far the write has got.
    QTimer *mExportTimer = nullptr;
    // The script as Execute read it, parsed again with its sounds once they are decoded.
    QString mReadScript;
    // Set while the window closes, so the partner's close does not come back.
    bool mClosing = false;
    bool mCloseAgreed = false;
};
