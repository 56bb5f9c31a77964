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
    // The author's page opened by the label at the board's foot.
    static constexpr const char *kAuthorPage = "https://example.org/roru/";

    // Puts the checksum in the packet's last byte and sends it through the
    // line arbiter. False, with SendProblem() saying why, when the tester is
    // not connected or another window holds the line.
    bool DoSend(const QByteArray &packet);
    // Why the last DoSend or DoReturnRequest was refused (empty when it went).
    QString SendProblem() const { return mSendProblem; }
    // Asks servo mSid for the memory area chosen in RequestPM. True when the
    // request was taken; its reply is handed on when it comes.
    bool DoReturnRequest();
    // The same for servo `id` and the RequestPM row `row` (3: RAM 42 to 59),
    // set as the read-back sets them: ServoIdCB's text, the row, then mSid.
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
    ServoLink *Link() const { return MySerial; }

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
    QLabel *StaticText1 = nullptr;
    QComboBox *PortPM = nullptr;
    QPushButton *ConnectBtn = nullptr;
    QPushButton *PushButton11 = nullptr;
    QLabel *StaticText112 = nullptr;
    QPushButton *PushButton12 = nullptr;
    QLabel *StaticText1122 = nullptr;
    std::array<ledcv *, 10> leda {};
    std::array<ledcv *, 3> ledb {};
    std::array<PictureButton *, 2> UpDwBtn {};
    PictureButton *testBtn = nullptr;
    QComboBox *AngPM = nullptr;
    QCheckBox *AllMoveCB = nullptr;
    QLabel *StaticText11221 = nullptr;
    QLabel *StaticText1121 = nullptr;

    // Controls: the command panel.
    QStackedWidget *PagePanel1 = nullptr;
    QLabel *StaticText111 = nullptr;
    QComboBox *ServoIdCB = nullptr;
    QLabel *StaticText1111 = nullptr;
    QComboBox *ToIdPM = nullptr;
    QPushButton *ShortPB03 = nullptr;
    QPushButton *ShortPB01 = nullptr;
    QLabel *StaticText11111 = nullptr;
    QComboBox *DirPM = nullptr;
    QPushButton *ShortPB04 = nullptr;
    QPushButton *ShortPB02 = nullptr;
    QLabel *StaticText1112 = nullptr;
    QComboBox *Baud2PM = nullptr;
    QPushButton *ShortPB05 = nullptr;
    QPushButton *ShortPB06 = nullptr;
    QFrame *Separator1 = nullptr;
    QLabel *StaticText11112 = nullptr;
    QLineEdit *PacketEF = nullptr;
    QPushButton *ShortPB08 = nullptr;
    QPushButton *PushButton1 = nullptr;
    QPushButton *PushButton2 = nullptr;
    QSlider *Slider1 = nullptr;
    QLabel *SliderST = nullptr;
    QPushButton *PushButton9 = nullptr;
    QPushButton *PushButton10 = nullptr;
    QPushButton *PushButton3 = nullptr;
    QFrame *Separator2 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *RequestPM = nullptr;
    QPushButton *ShortPB07 = nullptr;

    // Controls outside the board.
    QLabel *StaticText11 = nullptr;
    QComboBox *BaudPM = nullptr;
    QComboBox *ServoIdPMx = nullptr;

    ServoLink *MySerial = nullptr;
    QTimer *ConnectedTimer = nullptr;
    QTimer *IDChangeTimer = nullptr;
    QTimer *TestTimer = nullptr;
    QTimer *SetIDTimer = nullptr;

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

    QWidget *mContent = nullptr;
    LineArbiter *mLine = nullptr;
    QString mSendProblem;
    // Counts sequence starts and stops, so a late result of a stopped check is ignored.
    int mCheckRun = 0;
    TesterSequencer mSequencer;
    QElapsedTimer mClock;
};
