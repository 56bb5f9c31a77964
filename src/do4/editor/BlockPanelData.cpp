/*
 * Converts one program block into the texts, popup rows and marks that its property page shows,
 * and writes them back. Load builds the panel from the block and the list's row IDs. Differs
 * compares the panel with the block. Problem checks only the values that would change the block.
 * Apply runs Problem, then StoreJumps, then StorePage, and writes only the fields that differ.
 * FollowBlock refreshes the jump popups and the Return mark after the block changes outside the
 * page. Texts are compared without regard to case, so "0x0f00" and "0x0F00" count as the same.
 */
#include "do4/editor/BlockPanelData.h"

#include "common/CardFieldText.h"
#include "common/Common.h"
#include "do4/model/Do4Text.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

using T = MEditClass;

// Speed and wait texts are milliseconds but are stored in kMsPerUnit units, so their upper limit
// is kMaxUnits * kMsPerUnit + kMsPerUnit - 1 = 1310719, which divides down to 65535.
constexpr qint64 kMaxUnits = 65535; // speed and wait words are 16 bits wide
constexpr qint64 kMaxEnable = 65535;

// A text that is a whole decimal number and nothing else (blanks around it aside).
std::optional<qint64> WholeNumber(const QString &text)
{
    // At most twelve digits are accepted, so toLongLong cannot overflow a qint64. For example, "
    // -42 " gives -42, while "1e3" and "" give nothing.
    static const QRegularExpression kWhole(QStringLiteral("^\\s*[+-]?\\d{1,12}\\s*$"));
    if (!kWhole.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toLongLong();
}

bool IsAddress(const QString &text)
{
    // The address must be exact, with no blanks: "0x0F00" passes, but "0x10000" and " 0x1" fail.
    static const QRegularExpression kAddress(QStringLiteral("^0[xX][0-9A-Fa-f]{1,4}$"));
    return kAddress.match(text).hasMatch();
}

// Constants are written as typed and packed into a 16-bit word, so only a
// decimal number that fits the word reaches the controller unchanged.
bool IsConstant(const QString &text)
{
    const std::optional<qint64> v = WholeNumber(text);
    // Unlike WholeNumber, this refuses blanks around the number. The range -32768..65535 accepts
    // both signed and unsigned 16-bit values, and "+5" passes.
    return v && text == text.trimmed() && *v >= -32768 && *v <= 65535;
}

bool IsSize(const QString &text)
{
    const std::optional<qint64> v = WholeNumber(text);
    // Blanks are allowed here, so " 2 " is a valid size, but 3 or 8 are refused.
    return v && (*v == 1 || *v == 2 || *v == 4);
}

// Each ...Problem helper returns an empty string when the text is acceptable, and otherwise a
// message that quotes the text as the user typed it.
QString AddressProblem(const QString &what, const QString &text)
{
    return IsAddress(text) ? QString()
                           : QStringLiteral("The %1 \"%2\" is not a memory address: write 0x "
                                            "and one to four hexadecimal digits, as 0x0F00.")
                                 .arg(what, text);
}

QString ConstantProblem(const QString &what, const QString &text)
{
    return IsConstant(text)
        ? QString()
        : QStringLiteral("The %1 \"%2\" is not a constant: write a whole number from -32768 to "
                         "65535.")
              .arg(what, text);
}

QString SizeProblem(const QString &what, const QString &text)
{
    return IsSize(text)
        ? QString()
        : QStringLiteral("The size of the %1 must be 1, 2 or 4 bytes, not \"%2\".").arg(what, text);
}

// Both bounds are inclusive, and a text that is not a whole number is refused with the same
// message.
QString RangeProblem(const QString &what, const QString &text, qint64 low, qint64 high)
{
    const std::optional<qint64> v = WholeNumber(text);
    if (v && *v >= low && *v <= high)
        return QString();
    return QStringLiteral("The %1 must be a whole number from %2 to %3, not \"%4\".")
        .arg(what)
        .arg(low)
        .arg(high)
        .arg(text);
}

// The length limits are inclusive. Hex letters are accepted in either case.
bool HexDigits(const QString &text, qsizetype low, qsizetype high)
{
    if (text.size() < low || text.size() > high)
        return false;
    return std::all_of(text.begin(), text.end(),
        [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); });
}

// All arguments are built before the call, so every check runs; the order of the list only decides
// which message is reported.
QString FirstOf(std::initializer_list<QString> problems)
{
    for (const QString &p : problems)
        if (!p.isEmpty())
            return p;
    return QString();
}

// Reads the characters at 2*pair and 2*pair+1 and stops at the first non-hex one, keeping the
// digits read so far. For example, pair 1 of "FF80" is 0x80 = 128, "5G" gives 5, "G5" gives 0, and
// a pair past the end of the text gives 0.
int HexPair(const QString &text, int pair)
{
    int value = 0;
    for (qsizetype k = 2 * pair; k < std::min<qsizetype>(2 * pair + 2, text.size()); ++k) {
        const int digit = QStringView(text).mid(k, 1).toInt(nullptr, 16);
        const QChar c = text[k];
        if (!(c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f')))
            break;
        value = value * 16 + digit;
    }
    return value;
}

// The popup entries: one per list row, the row holding target selected (the
// last one when several do). When no row holds it, an entry that names the
// target as it is stands first and is selected, so the block never shows
// another block's ID as its jump.
void FillChoices(QList<BlockPanelData::JumpChoice> &choices, int &index,
    const QList<qint32> &rowIDs, qint32 target, const QString &keepText)
{
    choices.clear();
    index = -1;
    // When several rows hold the target, the last match wins: rows {3,5,3} with target 3 select
    // index 2. With target 9, the list becomes "9 (as is)", 3, 5, 3, and index 0 is selected.
    for (const qint32 id : rowIDs) {
        if (id == target)
            index = static_cast<int>(choices.size());
        choices.append({QString::number(id), id});
    }
    if (index >= 0)
        return;
    choices.prepend({keepText, BlockPanelData::kKeepJump});
    index = 0;
}

qint32 ChoiceAt(const QList<BlockPanelData::JumpChoice> &choices, int index)
{
    // An index of -1 (nothing selected) or one past the list reads as kKeepJump, so nothing is
    // stored for it.
    return index >= 0 && index < choices.size() ? choices[index].id : BlockPanelData::kKeepJump;
}

// A popup the user left as loaded takes the entries and the choice it loads
// with now; one the user set keeps that block while a row still holds it.
void FollowChoice(QList<BlockPanelData::JumpChoice> &choices, int &index,
    const BlockPanelData::JumpChoice &loaded, const QList<BlockPanelData::JumpChoice> &now,
    int nowIndex)
{
    const qint32 chosen = ChoiceAt(choices, index);
    choices = now;
    index = nowIndex;
    // The popup was left as loaded, or shows the keep entry, so it takes the new selection.
    // Otherwise the user's block is looked up among the new rows (the last match wins). If that
    // block is gone, nowIndex stands.
    if (chosen == loaded.id || chosen == BlockPanelData::kKeepJump)
        return;
    for (qsizetype i = 0; i < now.size(); ++i)
        if (now[i].id == chosen)
            index = static_cast<int>(i);
}

qint32 ExpectedNext(const MEditClass &b)
{
    // A block without a jump goes on to the block with its own ID + 1; otherwise the first jump is
    // its Next.
    return b.mJumpID.isEmpty() ? b.mID + 1 : b.mJumpID[0];
}

// A block that returns without a jump shows "Return" as its Next: every row,
// its own ID + 1 included, is then a new choice.
bool ReturnsWithoutJump(const MEditClass &b)
{
    return b.mJumpID.isEmpty() && b.mReturn;
}

qint32 ExpectedFalse(const MEditClass &b)
{
    // The False branch is the second jump, or ID + 1 when the block has fewer than two jumps.
    return b.mJumpID.size() >= 2 ? b.mJumpID[1] : b.mID + 1;
}

bool SameNumber(const QString &text, qint64 value)
{
    // This is a text comparison, so "05" or " 5" differ from 5 and are then checked and stored.
    return BlockPanelData::SameText(text, QString::number(value));
}

bool HasPage(int type)
{
    // Depends on the type codes being in order; every type between POSE and WAIT counts as having
    // a page.
    return type >= T::kTypePose && type <= T::kTypeWait;
}

} // namespace

int BlockPanelData::PageOf(int type)
{
    // Also depends on the order of the type codes. Types in none of these groups get page 0.
    if (type >= T::kTypePose && type <= T::kTypeCalc)
        return type + 1;
    if (type == T::kTypeStart || type == T::kTypeEnd)
        return 4;
    if (type >= T::kTypeCall && type <= T::kTypeWrite)
        return 5;
    if (type == T::kTypeRem || type == T::kTypeWait)
        return type - 3;
    return 0;
}

QStringList BlockPanelData::CompOperatorRows()
{
    // The row index is the comparison code kept in mCalcOpeNum; row 6, "-", is kNoComparison.
    return {QStringLiteral("="), QStringLiteral("!="), QStringLiteral(">="), QStringLiteral(">"),
        QStringLiteral("<="), QStringLiteral("<"), QStringLiteral("-"), QStringLiteral("AND !=")};
}

QStringList BlockPanelData::CalcOperatorRows()
{
    // The row index is the operator code kept in mCalcOpeNum. Row 0 is what Load selects for the
    // single-operand shapes 1 and 2.
    return {QString::fromUtf8("なし"), QStringLiteral("+"), QString::fromUtf8("\u2212"),
        QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("MOD"), QStringLiteral("AND"),
        QStringLiteral("OR"), QStringLiteral("XOR")};
}

QString BlockPanelData::WithoutLineBreaks(const QString &text)
{
    QString out = text;
    // CR and LF are removed separately, so CRLF pairs and lone breaks both disappear.
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

bool BlockPanelData::SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

MEditColor BlockPanelData::LedColour(const QString &text)
{
    // "FF8000" gives 255, 128, 0. A two-digit mouth text such as "12" gives 18, 0, 0.
    return MEditColor {HexPair(text, 0), HexPair(text, 1), HexPair(text, 2)};
}

QString BlockPanelData::EyeText(const MEditColor &c)
{
    // Each channel becomes two upper-case hex digits: {255, 128, 0} gives "FF8000".
    return QStringLiteral("%1%2%3")
        .arg(c.red, 2, 16, QLatin1Char('0'))
        .arg(c.green, 2, 16, QLatin1Char('0'))
        .arg(c.blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString BlockPanelData::MouthText(int level)
{
    // Only the low byte is shown: 0x1A5 gives "A5".
    return QStringLiteral("%1").arg(level & 0xff, 2, 16, QLatin1Char('0')).toUpper();
}

MEditColor BlockPanelData::MouthDisplay(int level)
{
    // Level 32 gives 255 and level 1 gives 7.
    return MEditColor::FromWords(static_cast<qint64>(level) * 8 - 1, 0, 0);
}

BlockPanelData BlockPanelData::Load(const MEditClass &b, const QList<qint32> &rowIDs)
{
    BlockPanelData p;
    p.type = b.mType;
    p.id = b.mID;
    p.name = b.mNameUTF;
    p.returns = b.mReturn;
    // No row holds kKeepJump, so "Return" stands first and is selected, and storing it changes
    // nothing.
    if (ReturnsWithoutJump(b))
        FillChoices(p.nextChoices, p.nextIndex, rowIDs, kKeepJump, QStringLiteral("Return"));
    else
        FillChoices(p.nextChoices, p.nextIndex, rowIDs, ExpectedNext(b),
            QStringLiteral("%1 (as is)").arg(ExpectedNext(b)));
    // Only Compare blocks fill the False popup; other blocks keep an empty list and index -1, so
    // ChosenFalse reads kKeepJump.
    if (b.mType == T::kTypeComp)
        FillChoices(p.falseChoices, p.falseIndex, rowIDs, ExpectedFalse(b),
            QStringLiteral("%1 (as is)").arg(ExpectedFalse(b)));

    switch (b.mType) {
    case T::kTypePose:
        // Units are shown as milliseconds: 15 units become "300".
        p.speed = QString::number(static_cast<qint64>(b.mSpeed) * kMsPerUnit);
        for (int r = 0; r < kPoseRows; ++r) {
            const int servo = r + kFirstPoseServo;
            p.servoCells[r] = {QString::number(b.mServo[servo]), QString::number(b.mPower[servo]),
                b.mEnable[servo]};
        }
        // The mouth text comes from the red channel only.
        p.ledTexts = {EyeText(b.mLEDEyeLC), EyeText(b.mLEDEyeRC), MouthText(b.mLEDMouthC.red)};
        p.eyesBoth = b.mLEDEyeLC == b.mLEDEyeRC;
        break;
    case T::kTypeComp:
        for (int i = 0; i < 2; ++i) {
            p.varTexts[i] = b.mCalcVar[i];
            p.sizeTexts[i] = QString::number(b.mCalcSize[i]);
        }
        // An operator code outside the popup shows no row. StoredOperator then keeps the block's
        // own code.
        p.operatorRow
            = b.mCalcOpeNum >= 0 && b.mCalcOpeNum < CompOperatorRows().size() ? b.mCalcOpeNum : -1;
        // Calc type 2 shows as a variable comparison; every other value shows as a constant
        // comparison.
        p.compKind = b.mCalcType == 2 ? kVariableRow : kConstantRow;
        break;
    case T::kTypeCalc:
        for (int i = 0; i < 3; ++i) {
            p.varTexts[i] = b.mCalcVar[i];
            p.sizeTexts[i] = QString::number(b.mCalcSize[i]);
        }
        // Types 1 and 2 use no operator and show row 0. The first source is a variable for types 2
        // to 4; the second source is a variable only for type 4.
        p.operatorRow = b.mCalcType <= 2 && b.mCalcType >= 1                  ? 0
            : b.mCalcOpeNum >= 0 && b.mCalcOpeNum < CalcOperatorRows().size() ? b.mCalcOpeNum
                                                                              : -1;
        p.calcKinds = {b.mCalcType >= 2 && b.mCalcType <= 4 ? kVariableRow : kConstantRow,
            b.mCalcType == 4 ? kVariableRow : kConstantRow};
        break;
    case T::kTypeEnd:
        p.busyWait = b.mWait;
        break;
    case T::kTypeCall:
    case T::kTypePlay:
    case T::kTypeRead:
    case T::kTypeWrite:
        p.file = b.mExecFile;
        p.busyWait = b.mWait;
        // Every file type loads mCalcVar[2], but only Read and Write check or store it.
        p.rwAddress = b.mCalcVar[2];
        break;
    case T::kTypeRem:
        p.comment = b.mComment;
        break;
    case T::kTypeWait:
        p.waitTime = QString::number(static_cast<qint64>(b.mWaitData) * kMsPerUnit);
        break;
    default:
        break;
    }
    return p;
}

qint32 BlockPanelData::ChosenNext() const
{
    return ChoiceAt(nextChoices, nextIndex);
}

qint32 BlockPanelData::ChosenFalse() const
{
    return ChoiceAt(falseChoices, falseIndex);
}

void BlockPanelData::FollowBlock(
    const MEditClass &b, const QList<qint32> &rowIDs, BlockPanelData &loaded)
{
    const BlockPanelData now = Load(b, rowIDs);
    // QList::value returns a default JumpChoice, whose id is kKeepJump, when loaded's index is out
    // of range.
    FollowChoice(nextChoices, nextIndex, loaded.nextChoices.value(loaded.nextIndex),
        now.nextChoices, now.nextIndex);
    FollowChoice(falseChoices, falseIndex, loaded.falseChoices.value(loaded.falseIndex),
        now.falseChoices, now.falseIndex);
    // The Return mark follows the block only if the user has not changed it.
    if (returns == loaded.returns)
        returns = now.returns;
    // Only the jump fields, the ID and Return are refreshed in loaded. Its other fields stay as
    // they were loaded, so edits to them still show as differences.
    id = now.id;
    loaded.id = now.id;
    loaded.nextChoices = now.nextChoices;
    loaded.nextIndex = now.nextIndex;
    loaded.falseChoices = now.falseChoices;
    loaded.falseIndex = now.falseIndex;
    loaded.returns = now.returns;
}

// ---- Change check ----

bool BlockPanelData::Differs(const MEditClass &b) const
{
    // Blocks without a page never differ, so Apply stays off for them.
    if (!HasPage(b.mType))
        return false;
    return HeaderDiffers(b) || PageDiffers(b);
}

bool BlockPanelData::HeaderDiffers(const MEditClass &b) const
{
    if (!SameText(name, b.mNameUTF) || returns != b.mReturn)
        return true;
    const qint32 next = ChosenNext();
    // End blocks ignore Next, and the keep entry changes nothing. A block shown as "Return"
    // differs for any row the user picks; any other block differs when the pick is not its current
    // Next.
    return b.mType != T::kTypeEnd && next != kKeepJump
        && (ReturnsWithoutJump(b) || next != ExpectedNext(b));
}

bool BlockPanelData::PoseDiffers(const MEditClass &b) const
{
    // Speed is compared after integer division, so "300" and "310" both give 15 units and count as
    // unchanged.
    if (Do4Text::Number(speed) / kMsPerUnit != b.mSpeed)
        return true;
    for (int r = 0; r < kPoseRows; ++r) {
        const int servo = r + kFirstPoseServo;
        const auto &cells = servoCells[r];
        if (!SameNumber(cells[kAngle], b.mServo[servo])
            || !SameNumber(cells[kPower], b.mPower[servo])
            || !SameText(cells[kEnable], b.mEnable[servo]))
            return true;
    }
    // The mouth is compared as red only, with green and blue at zero, as StorePose writes it.
    return LedColour(ledTexts[kLeftEye]) != b.mLEDEyeLC
        || LedColour(ledTexts[kRightEye]) != b.mLEDEyeRC
        || MEditColor {LedColour(ledTexts[kMouth]).red, 0, 0} != b.mLEDMouthC;
}

bool BlockPanelData::PageDiffers(const MEditClass &b) const
{
    switch (b.mType) {
    case T::kTypePose:
        return PoseDiffers(b);
    case T::kTypeComp: {
        const qint32 f = ChosenFalse();
        // The kind is compared only when the stored type is 1 or 2. The second size counts only
        // for a variable comparison, and an operator row of -1 counts as no change.
        const bool shapeKnown = b.mCalcType == 1 || b.mCalcType == 2;
        return !SameText(varTexts[0], b.mCalcVar[0]) || !SameText(varTexts[1], b.mCalcVar[1])
            || !SameNumber(sizeTexts[0], b.mCalcSize[0])
            || (compKind == kVariableRow && !SameNumber(sizeTexts[1], b.mCalcSize[1]))
            || (operatorRow >= 0 && operatorRow != b.mCalcOpeNum)
            || (shapeKnown && compKind + 1 != b.mCalcType)
            || (f != kKeepJump && f != ExpectedFalse(b));
    }
    case T::kTypeCalc: {
        for (int i = 0; i < 3; ++i)
            if (!SameText(varTexts[i], b.mCalcVar[i]))
                return true;
        // Source sizes count only for variable sources; the result size always counts.
        const bool shapeKnown = b.mCalcType >= 1 && b.mCalcType <= 4;
        return (calcKinds[0] == kVariableRow && !SameNumber(sizeTexts[0], b.mCalcSize[0]))
            || (calcKinds[1] == kVariableRow && !SameNumber(sizeTexts[1], b.mCalcSize[1]))
            || !SameNumber(sizeTexts[2], b.mCalcSize[2])
            || (operatorRow >= 0 && operatorRow != b.mCalcOpeNum)
            || (shapeKnown && CalcShape(b) != b.mCalcType);
    }
    case T::kTypeEnd:
        return busyWait != b.mWait;
    case T::kTypeCall:
    case T::kTypePlay:
        return !SameText(file, b.mExecFile) || busyWait != b.mWait;
    case T::kTypeRead:
    case T::kTypeWrite:
        return !SameText(file, b.mExecFile) || !SameText(rwAddress, b.mCalcVar[2]);
    case T::kTypeRem:
        return !SameText(comment, b.mComment);
    case T::kTypeWait:
        return !SameNumber(waitTime, static_cast<qint64>(b.mWaitData) * kMsPerUnit);
    default:
        return false;
    }
}

// The operator the block has after storing: the popup's row, or the block's
// own code while the popup shows none.
int BlockPanelData::StoredOperator(const MEditClass &b) const
{
    return operatorRow >= 0 ? operatorRow : b.mCalcOpeNum;
}

int BlockPanelData::CalcShape(const MEditClass &b) const
{
    // Operator 0 gives shape 1 or 2, chosen by the first source; any other operator gives shape 3
    // or 4, chosen by the second source. For example, "+" with a constant second source gives 3.
    if (StoredOperator(b) == 0)
        return calcKinds[0] == kConstantRow ? 1 : 2;
    return calcKinds[1] == kConstantRow ? 3 : 4;
}

// ---- Refusing what the program cannot hold ----

QString BlockPanelData::Problem(const MEditClass &b) const
{
    // The header is checked first, then the type's page, so only one message is reported at a
    // time.
    if (!HasPage(b.mType))
        return QString();
    QString p = HeaderProblem(b);
    if (!p.isEmpty())
        return p;
    switch (b.mType) {
    case T::kTypePose:
        return PoseProblem(b);
    case T::kTypeComp:
        return CompProblem(b);
    case T::kTypeCalc:
        return CalcProblem(b);
    case T::kTypeCall:
    case T::kTypePlay:
    case T::kTypeRead:
    case T::kTypeWrite:
        return FileProblem(b);
    case T::kTypeRem:
        return SameText(comment, b.mComment) ? QString()
                                             : CardFieldText::Problem(CardField::Comment, comment);
    case T::kTypeWait:
        // An unchanged unit count is never checked; a changed one must lie within 0..1310719 ms.
        if (Do4Text::Number(waitTime) / kMsPerUnit == b.mWaitData)
            return QString();
        return RangeProblem(QStringLiteral("wait time in milliseconds"), waitTime, 0,
            kMaxUnits * kMsPerUnit + kMsPerUnit - 1);
    default:
        return QString();
    }
}

QString BlockPanelData::HeaderProblem(const MEditClass &b) const
{
    // Name rules apply only to a changed name, so an old name that breaks them never blocks other
    // edits.
    if (SameText(name, b.mNameUTF))
        return QString();
    return CardFieldText::Problem(CardField::BlockName, name);
}

QString BlockPanelData::PoseProblem(const MEditClass &b) const
{
    // A speed that rounds to the same unit count passes unchecked.
    if (Do4Text::Number(speed) / kMsPerUnit != b.mSpeed) {
        const QString p = RangeProblem(QStringLiteral("speed in milliseconds"), speed, 0,
            kMaxUnits * kMsPerUnit + kMsPerUnit - 1);
        if (!p.isEmpty())
            return p;
    }
    for (int r = 0; r < kPoseRows; ++r) {
        const int servo = r + kFirstPoseServo;
        const auto &cells = servoCells[r];
        // The message names the servo number, not the grid row.
        const QString of = QStringLiteral(" of servo %1").arg(servo);
        QString p;
        if (!SameNumber(cells[kAngle], b.mServo[servo]))
            p = RangeProblem(
                QStringLiteral("angle") + of, cells[kAngle], -kAngleLimit, kAngleLimit);
        if (p.isEmpty() && !SameNumber(cells[kPower], b.mPower[servo]))
            p = RangeProblem(QStringLiteral("power") + of, cells[kPower], 0, kPowerMax);
        // An empty enable cell is not checked.
        if (p.isEmpty() && !SameText(cells[kEnable], b.mEnable[servo]) && !cells[kEnable].isEmpty())
            p = RangeProblem(QStringLiteral("enable value") + of, cells[kEnable], 0, kMaxEnable);
        if (!p.isEmpty())
            return p;
    }
    static const char *const names[] = {"left eye", "right eye"};
    for (int i = kLeftEye; i <= kRightEye; ++i) {
        const MEditColor &was = i == kLeftEye ? b.mLEDEyeLC : b.mLEDEyeRC;
        // A changed eye colour must be exactly six hex digits: "FF80" reads as {255, 128, 0},
        // differs from the stored colour, and is refused.
        if (LedColour(ledTexts[i]) != was && !HexDigits(ledTexts[i], 6, 6))
            return QStringLiteral(
                "The %1 colour must be six hexadecimal digits RRGGBB, not \"%2\".")
                .arg(QLatin1String(names[i]), ledTexts[i]);
    }
    if (MEditColor {LedColour(ledTexts[kMouth]).red, 0, 0} != b.mLEDMouthC
        && !HexDigits(ledTexts[kMouth], 1, 2))
        return QStringLiteral("The mouth level must be one or two hexadecimal digits, not \"%1\".")
            .arg(ledTexts[kMouth]);
    return QString();
}

QString BlockPanelData::CompProblem(const MEditClass &b) const
{
    // Shape 1 compares with a constant and shape 2 with a variable. Changing the shape forces the
    // second operand and its size to be checked again, even when their texts are unchanged.
    const int shape = compKind + 1;
    const bool reshaped = shape != b.mCalcType;
    QString p;
    if (!SameText(varTexts[0], b.mCalcVar[0]))
        p = AddressProblem(QStringLiteral("variable"), varTexts[0]);
    if (p.isEmpty() && (reshaped || !SameText(varTexts[1], b.mCalcVar[1])))
        p = shape == 1 ? ConstantProblem(QStringLiteral("value compared with"), varTexts[1])
                       : AddressProblem(QStringLiteral("variable compared with"), varTexts[1]);
    if (p.isEmpty() && !SameNumber(sizeTexts[0], b.mCalcSize[0]))
        p = SizeProblem(QStringLiteral("variable"), sizeTexts[0]);
    if (p.isEmpty() && shape == 2 && (reshaped || !SameNumber(sizeTexts[1], b.mCalcSize[1])))
        p = SizeProblem(QStringLiteral("variable compared with"), sizeTexts[1]);
    // Choosing "-" is refused unless the block already has that code.
    if (p.isEmpty() && operatorRow == kNoComparison && operatorRow != b.mCalcOpeNum)
        p = QStringLiteral("Choose a comparison: \"-\" compares nothing.");
    return p;
}

QString BlockPanelData::CalcProblem(const MEditClass &b) const
{
    // Shape 1 has a constant first source. Shapes 1 and 2 have no second source, and shape 3 has a
    // constant second source. The first source's size is checked only when that source is a
    // variable.
    const int shape = CalcShape(b);
    const bool reshaped = shape != b.mCalcType;
    const auto changed = [&](int i) { return reshaped || !SameText(varTexts[i], b.mCalcVar[i]); };
    const auto sizeChanged
        = [&](int i) { return reshaped || !SameNumber(sizeTexts[i], b.mCalcSize[i]); };
    const QString first = QStringLiteral("first operand");
    const QString second = QStringLiteral("second operand");
    const QString result = QStringLiteral("result");
    return FirstOf({
        !changed(0)      ? QString()
            : shape == 1 ? ConstantProblem(first, varTexts[0])
                         : AddressProblem(first, varTexts[0]),
        shape < 3 || !changed(1) ? QString()
            : shape == 3         ? ConstantProblem(second, varTexts[1])
                                 : AddressProblem(second, varTexts[1]),
        SameText(varTexts[2], b.mCalcVar[2]) ? QString() : AddressProblem(result, varTexts[2]),
        shape >= 2 && calcKinds[0] == kVariableRow && sizeChanged(0)
            ? SizeProblem(first, sizeTexts[0])
            : QString(),
        shape == 4 && sizeChanged(1) ? SizeProblem(second, sizeTexts[1]) : QString(),
        SameNumber(sizeTexts[2], b.mCalcSize[2]) ? QString() : SizeProblem(result, sizeTexts[2]),
    });
}

QString BlockPanelData::FileProblem(const MEditClass &b) const
{
    if (!SameText(file, b.mExecFile)) {
        // A blank or all-space file name is refused before the name rules run.
        if (file.trimmed().isEmpty())
            return QStringLiteral("The file name must not be empty.");
        const QString p = CardFieldText::Problem(CardField::FileName, file);
        if (!p.isEmpty())
            return p;
    }
    const bool rw = b.mType == T::kTypeRead || b.mType == T::kTypeWrite;
    // Only Read and Write blocks carry the data address.
    if (rw && !SameText(rwAddress, b.mCalcVar[2]))
        return AddressProblem(QStringLiteral("data address"), rwAddress);
    return QString();
}

// ---- Storing ----

QString BlockPanelData::Apply(MEditClass &b) const
{
    if (!HasPage(b.mType))
        return QString();
    // Checking comes first, so a refused panel leaves the block untouched.
    const QString problem = Problem(b);
    if (!problem.isEmpty())
        return problem;
    // A name that differs only in case is not stored.
    if (!SameText(name, b.mNameUTF))
        b.mNameUTF = name;
    // StoreComp reads and extends the jump list as StoreJumps leaves it, so the False jump ends up
    // at index 1, after the Next.
    StoreJumps(b);
    StorePage(b);
    return QString();
}

void BlockPanelData::StoreJumps(MEditClass &b) const
{
    const qint32 n = ChosenNext();
    // End blocks and the keep entry leave the Next as it is.
    if (b.mType != T::kTypeEnd && n != kKeepJump) {
        if (b.mJumpID.isEmpty()) {
            // Without a jump only a block that does not return goes on to
            // ID + 1; one that keeps returning needs the jump line to get there.
            if (n != b.mID + 1 || returns) {
                // mJump gets a -1 beside each new ID, which keeps the two lists the same length.
                b.mJumpID.append(n);
                b.mJump.append(-1);
            }
        } else if (n != b.mJumpID[0]) {
            b.mJumpID[0] = n;
        }
    }
    if (returns != b.mReturn) {
        b.mReturn = returns;
        // Setting Return clears a block's only jump: block 7 with jumps [12] ends up with none.
        if (returns && b.mJumpID.size() <= 1) {
            b.mJumpID.clear();
            b.mJump.clear();
        }
    }
}

void BlockPanelData::StorePage(MEditClass &b) const
{
    switch (b.mType) {
    case T::kTypePose:
        StorePose(b);
        break;
    case T::kTypeComp:
        StoreComp(b);
        break;
    case T::kTypeCalc:
        StoreCalc(b);
        break;
    case T::kTypeEnd:
        // The busy-wait mark is written whether or not it changed.
        b.mWait = busyWait;
        break;
    case T::kTypeCall:
    case T::kTypePlay:
        if (!SameText(file, b.mExecFile))
            b.mExecFile = file;
        b.mWait = busyWait;
        break;
    case T::kTypeRead:
    case T::kTypeWrite:
        if (!SameText(file, b.mExecFile))
            b.mExecFile = file;
        if (!SameText(rwAddress, b.mCalcVar[2]))
            b.mCalcVar[2] = rwAddress;
        break;
    case T::kTypeRem:
        if (!SameText(comment, b.mComment))
            b.mComment = comment;
        break;
    case T::kTypeWait: {
        // Milliseconds are divided down to units, so "310" stores 15.
        const qint64 w = Do4Text::Number(waitTime) / kMsPerUnit;
        if (w != b.mWaitData)
            b.mWaitData = static_cast<qint32>(w);
        break;
    }
    default:
        break;
    }
}

void BlockPanelData::StorePose(MEditClass &b) const
{
    const qint64 s = Do4Text::Number(speed) / kMsPerUnit;
    if (s != b.mSpeed)
        b.mSpeed = static_cast<quint16>(s);
    for (int r = 0; r < kPoseRows; ++r) {
        const int servo = r + kFirstPoseServo;
        const auto &cells = servoCells[r];
        if (!SameNumber(cells[kAngle], b.mServo[servo]))
            b.mServo[servo] = static_cast<qint16>(Do4Text::Number(cells[kAngle]));
        if (!SameNumber(cells[kPower], b.mPower[servo]))
            b.mPower[servo] = static_cast<qint16>(Do4Text::Number(cells[kPower]));
        if (!SameText(cells[kEnable], b.mEnable[servo]))
            b.mEnable[servo] = cells[kEnable].trimmed();
    }
    const MEditColor left = LedColour(ledTexts[kLeftEye]);
    if (left != b.mLEDEyeLC) {
        b.mLEDEyeLC = left;
        // The plain colour fields mirror the C fields.
        b.mLEDEyeL = {left.red, left.green, left.blue};
    }
    const MEditColor right = LedColour(ledTexts[kRightEye]);
    if (right != b.mLEDEyeRC) {
        b.mLEDEyeRC = right;
        b.mLEDEyeR = {right.red, right.green, right.blue};
    }
    const int level = LedColour(ledTexts[kMouth]).red;
    if (MEditColor {level, 0, 0} != b.mLEDMouthC) {
        b.mLEDMouthC = MEditColor {level, 0, 0};
        b.mLEDMouth = {level, 0, 0};
        // The list's mouth cell and the next load show the display colour.
        b.mLEDMouthCx = MouthDisplay(level);
    }
}

void BlockPanelData::StoreComp(MEditClass &b) const
{
    for (int i = 0; i < 2; ++i)
        if (!SameText(varTexts[i], b.mCalcVar[i]))
            b.mCalcVar[i] = varTexts[i];
    if (!SameNumber(sizeTexts[0], b.mCalcSize[0]))
        b.mCalcSize[0] = static_cast<qint32>(Do4Text::Number(sizeTexts[0]));
    if (compKind == kVariableRow && !SameNumber(sizeTexts[1], b.mCalcSize[1]))
        b.mCalcSize[1] = static_cast<qint32>(Do4Text::Number(sizeTexts[1]));
    // The Compare type is always rewritten from compKind. mCalcConst holds the compared constant
    // for type 1 and is cleared for variable comparisons.
    b.mCalcType = compKind + 1;
    b.mCalcConst = b.mCalcType == 1 ? b.mCalcVar[1] : QString();
    if (operatorRow >= 0 && operatorRow != b.mCalcOpeNum) {
        b.mCalcOpeNum = operatorRow;
        b.mCalcOpeStr = Common::CompOpName(operatorRow);
    }
    const qint32 f = ChosenFalse();
    if (f == kKeepJump)
        return;
    // With at most one jump, a False of ID + 1 needs no jump. Otherwise the Next is padded with ID
    // + 1 when the block has no jumps, then the False is appended: block 7 with no jumps and False
    // 12 gets [8, 12].
    if (b.mJumpID.size() <= 1) {
        if (f == b.mID + 1)
            return;
        if (b.mJumpID.isEmpty()) {
            // The False jump is the second one; the Next it needs is the one shown.
            b.mJumpID.append(b.mID + 1);
            b.mJump.append(-1);
        }
        b.mJumpID.append(f);
        b.mJump.append(-1);
    } else if (f != b.mJumpID[1]) {
        // Moving False back to ID + 1 removes the second jump instead of storing it.
        if (f == b.mID + 1) {
            b.mJumpID.removeAt(1);
            if (b.mJump.size() > 1)
                b.mJump.removeAt(1);
        } else {
            b.mJumpID[1] = f;
        }
    }
}

void BlockPanelData::StoreCalc(MEditClass &b) const
{
    for (int i = 0; i < 3; ++i)
        if (!SameText(varTexts[i], b.mCalcVar[i]))
            b.mCalcVar[i] = varTexts[i];
    for (int i = 0; i < 3; ++i) {
        // The result size always counts; a source size counts only when that source is a variable.
        const bool counts = i == 2 || calcKinds[i] == kVariableRow;
        if (counts && !SameNumber(sizeTexts[i], b.mCalcSize[i]))
            b.mCalcSize[i] = static_cast<qint32>(Do4Text::Number(sizeTexts[i]));
    }
    if (operatorRow >= 0 && operatorRow != b.mCalcOpeNum) {
        b.mCalcOpeNum = operatorRow;
        b.mCalcOpeStr = Common::CalcOpName(operatorRow);
    }
    // The shape is taken after the operator is stored, so a new operator row decides it.
    b.mCalcType = CalcShape(b);
    // mCalcConst holds the constant source: the first for shape 1, the second for shape 3, and
    // nothing for shapes 2 and 4.
    b.mCalcConst = b.mCalcType == 1 ? b.mCalcVar[0] : b.mCalcType == 3 ? b.mCalcVar[1] : QString();
}
