#pragma once

#include "do4/model/MEditClass.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <limits>

// What the editor's property panel shows of one block, as the texts, rows and
// check marks of its controls, with the rules that load it from the block,
// tell whether it differs from the block, refuse input that the program cannot
// hold, and store it back. The window copies these values to and from its
// controls; nothing here knows a widget.
class BlockPanelData
{
public:
    // A popup entry that stands for the block's jump as it is, when no list
    // row holds its target: choosing it stores nothing.
    static constexpr qint32 kKeepJump = std::numeric_limits<qint32>::min();
    // The servos a POSE block's page edits (and a pasted pose line sets): row r
    // of its grid is servo r + kFirstPoseServo.
    static constexpr int kFirstPoseServo = 2;
    static constexpr int kLastPoseServo = 21;
    static constexpr int kPoseRows = kLastPoseServo - kFirstPoseServo + 1;
    static constexpr int kConstantRow = 0; // "定数"
    static constexpr int kVariableRow = 1; // "変数"
    // The comparison code that writes no comparison.
    static constexpr int kNoComparison = 6;
    static constexpr int kMsPerUnit = 20;
    // A pose angle is an offset from the servo's home, both within the servo's
    // ±150.0 degrees, in tenths of a degree.
    static constexpr int kAngleLimit = 3000;
    static constexpr int kPowerMax = 100;

    struct JumpChoice
    {
        QString text;
        qint32 id = kKeepJump;
        bool operator==(const JumpChoice &) const = default;
    };
    enum Cell { kAngle, kPower, kEnable };
    enum Led { kLeftEye, kRightEye, kMouth };

    // The page of BlockPP that shows a block type.
    static int PageOf(int type);
    // The rows of the operator popups; the Calc popup has the xor row that the
    // program format knows, so such a block keeps its operator.
    static QStringList CompOperatorRows();
    static QStringList CalcOperatorRows();

    // Loads a block. rowIDs are the IDs of the list rows below START, top to
    // bottom: the jump popups offer them.
    static BlockPanelData Load(const MEditClass &b, const QList<qint32> &rowIDs);

    // True when storing the panel would change the block: the test that
    // enables Apply.
    bool Differs(const MEditClass &b) const;
    // Why the panel cannot be stored into the block ("" when it can). Only
    // values that would change the block are checked, so an old program's
    // unusual values never stop an edit elsewhere.
    QString Problem(const MEditClass &b) const;
    // Stores the panel into the block after Problem; returns the problem and
    // leaves the block untouched when there is one. The block's texts are left
    // for the document's next layout.
    QString Apply(MEditClass &b) const;
    // Takes the block's jumps, its Return mark and the list's rows as they are
    // now, after a command changed them while the page held edits: a popup or
    // mark the user left as loaded shows the block as it now is, one the user
    // set keeps the user's choice. `loaded`, the panel as it was loaded, becomes
    // the panel as it would load now, so only the user's edits differ from it.
    void FollowBlock(const MEditClass &b, const QList<qint32> &rowIDs, BlockPanelData &loaded);

    bool operator==(const BlockPanelData &) const = default;

    // ---- Helpers of the controls ----

    // The name as it may stand in a record's one-line header: line breaks removed.
    static QString WithoutLineBreaks(const QString &text);
    static bool SameText(const QString &a, const QString &b);
    // An LED field: pairs of hexadecimal digits read as red, green and blue;
    // an unreadable pair reads as 0.
    static MEditColor LedColour(const QString &text);
    static QString EyeText(const MEditColor &c);
    static QString MouthText(int level);
    // The mouth's display red for a level, kept within 0..255.
    static MEditColor MouthDisplay(int level);
    // The mouth level of a colour chosen in the colour picker.
    static int MouthLevelOfPicked(int red) { return red / 8; }

    int type = MEditClass::kTypeNone;
    qint32 id = 0;
    QString name;
    QList<JumpChoice> nextChoices;
    int nextIndex = -1;
    QList<JumpChoice> falseChoices;
    int falseIndex = -1;
    bool returns = false;

    // POSE: speed in milliseconds, the grid (row r is servo r + 2), the LED fields.
    QString speed;
    std::array<std::array<QString, 3>, kPoseRows> servoCells;
    std::array<QString, 3> ledTexts;
    bool eyesBoth = false;

    // Compare (operands 0, 1) and Calc (sources 0, 1, result 2).
    std::array<QString, 3> varTexts;
    std::array<QString, 3> sizeTexts;
    int operatorRow = -1;
    int compKind = kConstantRow;
    std::array<int, 2> calcKinds {kConstantRow, kConstantRow};

    // START to WAIT.
    bool busyWait = false;
    QString file;
    QString rwAddress;
    QString comment;
    QString waitTime;

private:
    qint32 ChosenNext() const;
    qint32 ChosenFalse() const;
    bool HeaderDiffers(const MEditClass &b) const;
    bool PageDiffers(const MEditClass &b) const;
    bool PoseDiffers(const MEditClass &b) const;
    int CalcShape(const MEditClass &b) const;
    int StoredOperator(const MEditClass &b) const;
    QString HeaderProblem(const MEditClass &b) const;
    QString PoseProblem(const MEditClass &b) const;
    QString CompProblem(const MEditClass &b) const;
    QString CalcProblem(const MEditClass &b) const;
    QString FileProblem(const MEditClass &b) const;
    void StoreJumps(MEditClass &b) const;
    void StorePose(MEditClass &b) const;
    void StoreComp(MEditClass &b) const;
    void StoreCalc(MEditClass &b) const;
    void StorePage(MEditClass &b) const;
};
