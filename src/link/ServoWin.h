#pragma once

#include "link/LineArbiter.h"
#include "link/TesterSequencer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QStackedWidget;
class ServoLink;
class PictureButton;
class ledcv;

// The servo tester: the program's one link to the servo bus, the board that
// finds, turns and renumbers the one servo on the line, and the command panel
// (kept hidden, driven by code) that every other window sends through.
class ServoWin : public QWidget
{
    Q_OBJECT

public:
    // The open servo window, or a new, visible, unconnected one.
    static ServoWin *Get();
    // The open servo window, or null; never creates one.
    static ServoWin *IfOpen();

    static constexpr int kContentWidth = 500;
    static constexpr int kContentHeight = 500;
    static constexpr int kConnectDelayMs = 1500;
    static constexpr int kIdChangeDelayMs = 200;
    static constexpr int kLongPressTicks = 120;
    static constexpr int kFlashTicks = 10;
    static constexpr int kSliderCentre = 140;
    // The tester's own Request waits longer for a slow servo than the read-back does.
    static constexpr int kRequestWaitMs = 500;
    // The workbench's page on working with the robot, which the label at the
    // board's foot names and opens: the copy installed beside the program,
    // else the one in the source folder it was built from; empty when
    // neither is there, and the label is then not shown.
    static QString RobotPage();

    // Puts the checksum in the packet's last byte and sends it through the
    // line arbiter. False, with SendProblem() saying why, when the tester is
    // not connected or another window holds the line.
    bool DoSend(const QByteArray &packet);
    // Why the last DoSend or DoReturnRequest was refused (empty when it went).
    QString SendProblem() const { return mSendProblem; }
    // Asks servo mSid for the memory area chosen in mRequestPM. True when the
    // request was taken; its reply is handed on when it comes.
    bool DoReturnRequest();
    // The same for servo `id` and the mRequestPM row `row` (3: RAM 42 to 59),
    // set as the read-back sets them: mServoIdCB's text, the row, then mSid.
    // The reply is handed on first, then `done` hears how the exchange ended.
    LineArbiter::Outcome DoReturnRequest(
        int id, int row, LineArbiter::Ticket ticket, LineArbiter::ResultHandler done);
    // The one line every window's packets and requests go through.
    LineArbiter *Line() const { return mLine; }

    void DoConnect();
    void DoDisconnect();
    void MakeSerialPortPopupMenu();
    void DoPacketFieldSend();
    void SetServoIDs();
    void SetShortPacketButton();
    void LEDONOFF(int n);
    void LEDFlash(bool allOn);
    void TorqueON();
    void TorqueOFF();
    void RotateServo(int angle);
    void DoCheckID();
    void SetServoID(int n);

    bool IsConnected() const { return mConnected; }
    const TesterSequencer &Sequencer() const { return mSequencer; }
    ServoLink *Link() const { return mMySerial; }

    // State, read-only from outside: what the tester addresses and holds.
    int Sid() const { return mSid; }
    int StockID() const { return mStockID; }
    int Request() const { return mRequest; }
    QList<int> IDs() const { return mIDs; }
    // A long press has lasted long enough to set the ID on release.
    bool SetIDArmed() const { return mSetID; }
    // The clock long presses and the LED flashing are timed by: milliseconds
    // since the window opened. Tests put in one they move on themselves.
    void SetClock(std::function<qint64()> nowMs) { mNowMs = std::move(nowMs); }

    // Controls, by the names their object names carry.
    QLabel *StaticText1() const { return mStaticText1; }
    QComboBox *PortPM() const { return mPortPM; }
    QPushButton *ConnectBtn() const { return mConnectBtn; }
    QPushButton *PushButton11() const { return mPushButton11; }
    QLabel *StaticText112() const { return mStaticText112; }
    QPushButton *PushButton12() const { return mPushButton12; }
    QLabel *StaticText1122() const { return mStaticText1122; }
    ledcv *leda(int index) const
    {
        return index >= 0 && index < 10 ? mLeda[size_t(index)] : nullptr;
    }
    ledcv *ledb(int index) const
    {
        return index >= 0 && index < 3 ? mLedb[size_t(index)] : nullptr;
    }
    PictureButton *UpDwBtn(int index) const
    {
        return index >= 0 && index < 2 ? mUpDwBtn[size_t(index)] : nullptr;
    }
    PictureButton *testBtn() const { return mTestBtn; }
    QComboBox *AngPM() const { return mAngPM; }
    QCheckBox *AllMoveCB() const { return mAllMoveCB; }
    QLabel *StaticText11221() const { return mStaticText11221; }
    QLabel *StaticText1121() const { return mStaticText1121; }
    QStackedWidget *PagePanel1() const { return mPagePanel1; }
    QLabel *StaticText111() const { return mStaticText111; }
    QComboBox *ServoIdCB() const { return mServoIdCB; }
    QLabel *StaticText1111() const { return mStaticText1111; }
    QComboBox *ToIdPM() const { return mToIdPM; }
    QPushButton *ShortPB03() const { return mShortPB03; }
    QPushButton *ShortPB01() const { return mShortPB01; }
    QLabel *StaticText11111() const { return mStaticText11111; }
    QComboBox *DirPM() const { return mDirPM; }
    QPushButton *ShortPB04() const { return mShortPB04; }
    QPushButton *ShortPB02() const { return mShortPB02; }
    QLabel *StaticText1112() const { return mStaticText1112; }
    QComboBox *Baud2PM() const { return mBaud2PM; }
    QPushButton *ShortPB05() const { return mShortPB05; }
    QPushButton *ShortPB06() const { return mShortPB06; }
    QFrame *Separator1() const { return mSeparator1; }
    QLabel *StaticText11112() const { return mStaticText11112; }
    QLineEdit *PacketEF() const { return mPacketEF; }
    QPushButton *ShortPB08() const { return mShortPB08; }
    QPushButton *PushButton1() const { return mPushButton1; }
    QPushButton *PushButton2() const { return mPushButton2; }
    QSlider *Slider1() const { return mSlider1; }
    QLabel *SliderST() const { return mSliderST; }
    QPushButton *PushButton9() const { return mPushButton9; }
    QPushButton *PushButton10() const { return mPushButton10; }
    QPushButton *PushButton3() const { return mPushButton3; }
    QFrame *Separator2() const { return mSeparator2; }
    QLabel *Label1() const { return mLabel1; }
    QComboBox *RequestPM() const { return mRequestPM; }
    QPushButton *ShortPB07() const { return mShortPB07; }
    QLabel *StaticText11() const { return mStaticText11; }
    QComboBox *BaudPM() const { return mBaudPM; }
    QComboBox *ServoIdPMx() const { return mServoIdPMx; }
    QTimer *ConnectedTimer() const { return mConnectedTimer; }
    QTimer *IDChangeTimer() const { return mIDChangeTimer; }
    QTimer *TestTimer() const { return mTestTimer; }
    QTimer *SetIDTimer() const { return mSetIDTimer; }

    // The widget holding the 500 x 500 board, under the menu bar.
    QWidget *Content() const { return mContent; }
    // The contextual menu of the board: rates, a separator and Scan.
    QMenu *BuildContextMenu();
    void ContextMenuChoice(QMenu *menu, QAction *chosen);

signals:
    // A checked reply to the last return request, with that request's flag.
    void ReplyReceived(int code, const QByteArray &reply);
    // The link went to the disconnected state (pressed, failed or lost).
    void Disconnected();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void PortPM_Change(int index);
    void ConnectBtn_Action();
    void ConnectedTimer_Action();
    void MySerial_DeviceLost(const QString &reason);
    void PushButton11_Action();

    void PushButton1_Action();
    void PushButton2_Action();
    void ShortPB01_Action();
    void ShortPB02_Action();
    void ShortPB03_Action();
    void ShortPB04_Action();
    void ShortPB05_Action();
    void ShortPB06_Action();
    void ShortPB07_Action();
    void ShortPB08_Action();
    void PushButton3_Action();
    void PushButton9_Action();
    void PushButton10_Action();
    void Slider1_ValueChanged(int value);
    void ServoIdCB_TextChanged(const QString &text);
    void ServoIdCB_Change(int index);
    void IDChangeTimer_Action();
    void ServoIdPMx_Change(int index);

    void UpDwBtn_MouseDown(int index);
    void UpDwBtn_MouseUp(int index);
    void testBtn_MouseDown();
    void testBtn_MouseDrag();
    void testBtn_MouseUp();
    void PushButton12_Action();
    void TestTimer_Action();
    void SetIDTimer_Action();
    void StaticText1121_MouseDown();

private:
    ServoWin();
    ~ServoWin() override;

    void PaintBoard();
    void BuildControls();
    void BuildBoard();
    void BuildPanel();
    void BuildOutside();
    void BuildTimers();
    void ConnectHandlers();
    void OpenControls();
    void Event_Open();
    void Event_Close();

    // Sends a packet a builder made, or, when it refused the values, beeps and says so.
    bool SendBuilt(const std::optional<QByteArray> &packet, const QString &what);
    void SendGoalPosition(int tenths);
    void SendTorque(bool on);
    // The servo a command addresses now: the running sequence's, else mSid.
    int CommandTarget() const;
    void GoDisconnected();
    void StopSequences();
    void ShowRobotPage();
    void HandOnReply(int code, const QByteArray &reply);
    // The ID check's broadcast request, listened to for its whole time.
    LineArbiter::Outcome AskEveryServo(LineArbiter::ResultHandler done);
    void IdCheck_Done(const LineArbiter::Result &result);
    void SetIdChecked(int newId, const LineArbiter::Result &result);
    LineArbiter::Outcome ReturnRequest(
        int id, int row, int waitMs, LineArbiter::Ticket ticket, LineArbiter::ResultHandler done);
    int Ticks() const;
    void ShowMessage(const QString &text);
    void Refuse(const QString &text);

    // State (names as the rest of the program knows them).
    bool mConnected = false;
    int mSid = 1;
    int mRequest = 0;
    QList<int> mIDs {0};
    int mMdTime = 0;
    bool mSetID = false;
    int mLastFlash = 0;
    bool mLEDAllON = false;
    bool mDoCheckServo = false;
    bool mCheckID = false;
    int mStockID = 1;

    // Controls: the board.
    QLabel *mStaticText1 = nullptr;
    QComboBox *mPortPM = nullptr;
    QPushButton *mConnectBtn = nullptr;
    QPushButton *mPushButton11 = nullptr;
    QLabel *mStaticText112 = nullptr;
    QPushButton *mPushButton12 = nullptr;
    QLabel *mStaticText1122 = nullptr;
    std::array<ledcv *, 10> mLeda {};
    std::array<ledcv *, 3> mLedb {};
    std::array<PictureButton *, 2> mUpDwBtn {};
    PictureButton *mTestBtn = nullptr;
    QComboBox *mAngPM = nullptr;
    QCheckBox *mAllMoveCB = nullptr;
    QLabel *mStaticText11221 = nullptr;
    QLabel *mStaticText1121 = nullptr;

    // Controls: the command panel.
    QStackedWidget *mPagePanel1 = nullptr;
    QLabel *mStaticText111 = nullptr;
    QComboBox *mServoIdCB = nullptr;
    QLabel *mStaticText1111 = nullptr;
    QComboBox *mToIdPM = nullptr;
    QPushButton *mShortPB03 = nullptr;
    QPushButton *mShortPB01 = nullptr;
    QLabel *mStaticText11111 = nullptr;
    QComboBox *mDirPM = nullptr;
    QPushButton *mShortPB04 = nullptr;
    QPushButton *mShortPB02 = nullptr;
    QLabel *mStaticText1112 = nullptr;
    QComboBox *mBaud2PM = nullptr;
    QPushButton *mShortPB05 = nullptr;
    QPushButton *mShortPB06 = nullptr;
    QFrame *mSeparator1 = nullptr;
    QLabel *mStaticText11112 = nullptr;
    QLineEdit *mPacketEF = nullptr;
    QPushButton *mShortPB08 = nullptr;
    QPushButton *mPushButton1 = nullptr;
    QPushButton *mPushButton2 = nullptr;
    QSlider *mSlider1 = nullptr;
    QLabel *mSliderST = nullptr;
    QPushButton *mPushButton9 = nullptr;
    QPushButton *mPushButton10 = nullptr;
    QPushButton *mPushButton3 = nullptr;
    QFrame *mSeparator2 = nullptr;
    QLabel *mLabel1 = nullptr;
    QComboBox *mRequestPM = nullptr;
    QPushButton *mShortPB07 = nullptr;

    // Controls outside the board.
    QLabel *mStaticText11 = nullptr;
    QComboBox *mBaudPM = nullptr;
    QComboBox *mServoIdPMx = nullptr;

    ServoLink *mMySerial = nullptr;
    QTimer *mConnectedTimer = nullptr;
    QTimer *mIDChangeTimer = nullptr;
    QTimer *mTestTimer = nullptr;
    QTimer *mSetIDTimer = nullptr;

    QWidget *mContent = nullptr;
    LineArbiter *mLine = nullptr;
    QString mSendProblem;
    QString mRobotPage; // what the label at the board's foot opens
    // Counts sequence starts and stops, so a late result of a stopped check is ignored.
    int mCheckRun = 0;
    TesterSequencer mSequencer;
    QElapsedTimer mClock;
    std::function<qint64()> mNowMs; // empty: mClock
};
