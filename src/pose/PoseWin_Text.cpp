// Pose text with copy and paste, the mirror menu and the robot drawing.
#include "pose/PoseWin.h"

#include "common/Common.h"
#include "common/Localize.h"
#include "pose/LeaderLines.h"
#include "pose/PoseAngleLabel.h"
#include "pose/PoseMath.h"
#include "pose/PoseText.h"
#include "pose/RobotCanvas.h"
#include "shell/Pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>

// Only checked servos get an angle; an unchecked one keeps the default entry of
// PoseText::PoseAngles. The movement text is the mMvtEF combo box's current text.
QString PoseWin::MakeTextPoseData() const
{
    PoseText::PoseAngles angles;
    for (int i = 0; i < Common::kServoCount; ++i) {
        if (mServoCB[size_t(i)]->isChecked())
            angles[size_t(i)] = AngleOf(i);
    }
    return PoseText::Make(angles, mMvtEF->currentText());
}

bool PoseWin::EditCopy_Action()
{
    // Always reports the action as handled; the clipboard gets the same text MakeTextPoseData
    // builds.
    QApplication::clipboard()->setText(MakeTextPoseData());
    return true;
}

bool PoseWin::ClipboardHoldsPose()
{
    const QString text = QApplication::clipboard()->text();
    return !text.isEmpty() && Common::IsMoveCommand(text);
}

bool PoseWin::EditPaste_Action()
{
    const QString text = QApplication::clipboard()->text();
    // Text that is not a move command is ignored but still reported as handled.
    if (text.isEmpty() || !Common::IsMoveCommand(text))
        return true;
    QList<PoseText::Field> fields = PoseText::ServoFields(text);
    // ID 15 first: its angle sets ID 14's range, which must not cut ID 14's new angle.
    std::stable_partition(fields.begin(), fields.end(),
        [](const PoseText::Field &f) { return f.index == PoseMath::kNeck15; });
    // stable_partition moves only the ID 15 field ahead; every other field keeps its order from
    // the text.
    for (const PoseText::Field &field : fields) {
        // A field not in use only unchecks its servo; its slider keeps the old value.
        mServoCB[size_t(field.index)]->setChecked(field.inUse);
        if (field.inUse)
            mServoSL[size_t(field.index)]->setValue(
                PoseMath::SliderFromRealAngle(field.angle, Direction(field.index)));
    }
    return true;
}

MirrorMenu::Texts PoseWin::MirrorTexts()
{
    return {Localize::kRight(), Localize::kLeft(), Localize::kArm(), Localize::kLegs(),
        Localize::kHome()};
}

void PoseWin::ServoLV_MouseDown(int index)
{
    DoLeftRightServoValue(index);
}

void PoseWin::DoLeftRightServoValue(int index)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MirrorMenu"));
    // Entries with tag 0 become separators; the others carry their tag in the action's data, read
    // back after exec.
    for (const MirrorMenu::Entry &entry : MirrorMenu::Build(index, MirrorTexts())) {
        if (entry.tag == 0) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(entry.text);
        action->setData(entry.tag);
    }
    // exec blocks at the mouse position and gives null when the menu is dismissed, so nothing is
    // applied then.
    const QAction *chosen = menu.exec(QCursor::pos());
    if (chosen)
        ApplyMirrorChoice(chosen->data().toInt(), index);
}

void PoseWin::ApplyMirrorChoice(int tag, int clickedIndex)
{
    // Each step goes through the three-argument overload, which sets mPreventApply before writing,
    // even for out-of-range IDs; a set flag is then cleared here and MoveServo runs once for the
    // whole choice.
    for (const MirrorMenu::Step &step : MirrorMenu::StepsFor(tag, clickedIndex))
        DoLeftRightServoValue(step.action, step.rightId, step.leftId);
    if (!mPreventApply)
        return;
    mPreventApply = false;
    MoveServo();
}

void PoseWin::DoLeftRightServoValue(int action, int rightID, int leftID)
{
    mPreventApply = true;
    // IDs are 1-based, 1 to kServoCount, and index the arrays as id - 1.
    if (rightID < 1 || rightID > Common::kServoCount || leftID < 1 || leftID > Common::kServoCount)
        return;
    const std::array<int, Common::kServoCount> before = Angles();
    std::array<int, Common::kServoCount> after = before;
    // Apply works on a copy, so comparing with before shows which of the pair changed; only those
    // are written, e.g. when the right angle stays the same only the left one is set.
    MirrorMenu::Apply({action, rightID, leftID}, after, Common::G().HomePosition);
    // The left servo first, as a swap sets it first.
    for (int id : {leftID, rightID}) {
        if (after[size_t(id - 1)] != before[size_t(id - 1)])
            SetServoValue(id, after[size_t(id - 1)]);
    }
}

void PoseWin::rbcv_Paint(QPainter &painter)
{
    // The 600 by 800 source is drawn at half size, 300 by 400; a null picture is skipped but the
    // lines are still drawn.
    const QPixmap picture = Pictures::roru();
    if (!picture.isNull())
        painter.drawPixmap(QRect(0, 0, 300, 400), picture, QRect(0, 0, 600, 800));
    std::array<int, Common::kServoCount> labelTops {};
    for (int i = 0; i < Common::kServoCount; ++i)
        labelTops[size_t(i)] = mServoLV[size_t(i)]->geometry().top();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0xFF, 0, 0), LeaderLines::kPenWidth));
    // LeaderLines::For gets the canvas top, its width and each value label's top edge.
    const QList<QLine> lines = LeaderLines::For(mRbcv->geometry().top(), mRbcv->width(), labelTops);
    painter.drawLines(lines);
}
