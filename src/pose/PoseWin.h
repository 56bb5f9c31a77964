#pragma once

#include "common/Common.h"
#include "link/LineArbiter.h"
#include "pose/MirrorMenu.h"
#include "pose/ReadBackSequencer.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class PoseAngleLabel;
class PoseUpDown;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QSlider;
class QTimer;
class RobotCanvas;
class SaveHomeButton;

// Live posing of the robot's 24 servos: one row per servo, the command strip,
// the neck pair and the robot drawing. Sends through the servo window's link.
class PoseWin : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 850;
    static constexpr int kHeight = 600;

    // The open pose window, or a new, visible one.
    static PoseWin *Get();
    // The open pose window, or null; never creates one.
    static PoseWin *IfOpen();

    // Where "Write Pose" hands its pose text (the motion window installs it).
    using PoseTextSink = std::function<void(const QString &poseText)>;
    static void SetWritePoseSink(PoseTextSink sink);
    // The motion window, which closes with this one (it installs itself):
    // asked first whether the pair may close, then told this window closed.
    struct ClosePartner
    {
        std::function<bool()> mayClose;
        std::function<void()> closed;
    };
    static void SetClosePartner(ClosePartner partner);

    // Control accessors; null for an index without a member.
    QCheckBox *ServoCB(int index) const;
    QSlider *ServoSL(int index) const;
    QLabel *ServoLV(int index) const;
    PoseUpDown *ServoUD(int index) const;
    QPushButton *TorquePB(int index) const;
    QPushButton *HomePB(int index) const;
    QCheckBox *AutoApply() const { return mAutoApply; }
    QPushButton *ApplyPB() const { return mApplyPB; }
    QLabel *Label1() const { return mLabel1; }
    QFrame *Line1() const { return mLine1; }
    QTimer *Timer1() const { return mTimer1; }
    QPushButton *ReadAnglePB() const { return mReadAnglePB; }
    QPushButton *SetMovePB() const { return mSetMovePB; }
    RobotCanvas *rbcv() const { return mRbcv; }
    QLabel *TrqLv() const { return mTrqLv; }
    SaveHomeButton *SaveHomeBB() const { return mSaveHomeBB; }
    // Under the robot: when and to which file the home pose was last saved.
    QLabel *SaveHomeLB() const { return mSaveHomeLB; }
    QComboBox *mvtEF() const { return mMvtEF; }
    QPushButton *SitdownPB() const { return mSitdownPB; }
    QSlider *NeckUDSL() const { return mNeckUDSL; }
    PoseUpDown *NeckUDUD() const { return mNeckUDUD; }
    QPushButton *NeckUDPB() const { return mNeckUDPB; }
    QTimer *Timer2() const { return mTimer2; }

    // True while many sliders are set at once: a slider change then only
    // rewrites its label.
    bool PreventApply() const { return mPreventApply; }

    // Sends the pose of the checked servos with the time of `mvtEF`; a time
    // that is not a whole number of ms the wire can carry is refused with a message.
    void MoveServo();
    void MoveServo(double ms);
    void TorqueON(int mode);
    void WriteTorqueLabel(int mode);
    void SetServoValue(int id, int angle);

    void DoRequestAngle();
    void DoReadAngle(int id, int angle);
    bool ReadBackActive() const { return mReadBack.IsActive(); }

    void DoLeftRightServoValue(int index);
    void DoLeftRightServoValue(int action, int rightID, int leftID);
    // Carries out a chosen mirror-menu entry, then sends once.
    void ApplyMirrorChoice(int tag, int clickedIndex);
    static MirrorMenu::Texts MirrorTexts();

    QString MakeTextPoseData() const;

    bool FileClose_Action();
    bool EditCopy_Action();
    bool EditPaste_Action();
    // Whether Edit > Paste would take the clipboard's text.
    static bool ClipboardHoldsPose();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    PoseWin();
    ~PoseWin() override;

    void Layout();
    void CreateControls();
    void CreateControls0();
    void CreateControls1();
    void CreateControls2();
    void CreateControls3();
    void CreateServoCB(int index);
    void CreateServoSL(int index);
    void CreateServoLV(int index);
    void CreateServoUD(int index);
    void CreateMoveTimeBox();
    void CreateNeckControls();
    void SetTabOrder();
    void AddMenuHandlers();
    void OpenControls();
    void Event_Open();
    void Event_Close();
    void Event_EnableMenuItems();

    void ServoCB_Open(int index);
    void ServoSL_Open(int index);
    void ServoSL_ValueChanged(int index);
    void ServoLV_MouseDown(int index);
    void ServoUD_Up(int index, Qt::KeyboardModifiers modifiers);
    void ServoUD_Down(int index, Qt::KeyboardModifiers modifiers);
    void AutoApply_Action();
    void ApplyPB_Action();
    void TorquePB_Action(int index);
    void Timer1_Action();
    void ReadAnglePB_Action();
    void SetMovePB_Action();
    void rbcv_Paint(QPainter &painter);
    void HomePB_Action();
    void SaveHomeBB_MouseDown(Qt::KeyboardModifiers modifiers);
    void SitdownPB_Action();
    void NeckUDSL_ValueChanged();
    void NeckUDUD_Down(Qt::KeyboardModifiers modifiers);
    void NeckUDUD_Up(Qt::KeyboardModifiers modifiers);
    void NeckUDPB_Action();
    void Timer2_Action();
    void ReadReply_Done(const LineArbiter::Result &result);

    int Direction(int index) const;
    int AngleOf(int index) const;
    std::array<int, Common::kServoCount> Angles() const;
    // Sets every slider to its angle as one bulk change; ID 15 goes first and
    // ID 14's range follows it, so no neck angle is cut by a stale range.
    void PlaceBulk(const std::array<int, Common::kServoCount> &angles);
    void UpdateNeckRange(int angle15);
    void SendPose(int ms);
    // Sends through the servo line; a refusal (not connected, line held) is shown in the note.
    bool SendPacket(const QByteArray &packet);
    void ContinueReadBack();
    void StopReadBack();
    void ReleaseLine();
    void EndReadBack(const QString &lostReason = QString(), const QList<int> &neverAsked = {});
    void SetSendControlsEnabled(bool enabled);
    void ShowNote(const QString &objectName, const QString &text);
    void RememberMoveTime();
    void SaveHome();

    QWidget *mContent = nullptr;
    std::array<QCheckBox *, Common::kServoCount> mServoCB {};
    std::array<QSlider *, Common::kServoCount> mServoSL {};
    std::array<PoseAngleLabel *, Common::kServoCount> mServoLV {};
    std::array<PoseUpDown *, Common::kServoCount> mServoUD {};
    std::array<QPushButton *, 2> mTorquePB {};
    std::array<QPushButton *, 1> mHomePB {};
    QCheckBox *mAutoApply = nullptr;
    QPushButton *mApplyPB = nullptr;
    QLabel *mLabel1 = nullptr;
    QFrame *mLine1 = nullptr;
    QTimer *mTimer1 = nullptr;
    QPushButton *mReadAnglePB = nullptr;
    QPushButton *mSetMovePB = nullptr;
    RobotCanvas *mRbcv = nullptr;
    QLabel *mTrqLv = nullptr;
    SaveHomeButton *mSaveHomeBB = nullptr;
    QLabel *mSaveHomeLB = nullptr;
    QComboBox *mMvtEF = nullptr;
    QPushButton *mSitdownPB = nullptr;
    QSlider *mNeckUDSL = nullptr;
    PoseUpDown *mNeckUDUD = nullptr;
    QPushButton *mNeckUDPB = nullptr;
    QTimer *mTimer2 = nullptr;

    // Row 3 of the tester's request list asks for RAM 42 to 59, the present position first.
    static constexpr int kRam42To59Row = 3;
    ReadBackSequencer mReadBack;
    LineArbiter::Ticket mReadTicket = 0;
    int mReadRun = 0; // a result of an earlier run is ignored
    bool mReadAwaiting = false; // a read-back request is on the line
    bool mPreventApply = false;
    QString mLastMoveTime;
};
