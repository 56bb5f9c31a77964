/*
 * Builds the texts of one block-list row from a block: a zero-padded ID, type, name, Next and
 * False targets, and a Data column that depends on the block's type. `CalcSummary` turns a Compare
 * or Calc block into a pseudo-expression whose addresses go through `MemAddAndCont`. A jump target
 * is written with `IDText`, and `SameAddress` decides which in-place form of a calculation is
 * shown.
 */
#include "do4/editor/BlockListRow.h"

#include "common/Common.h"
#include "do4/editor/BlockJumps.h"

// One heading per `Column` value, in the enum's order.
const std::array<const char *, BlockListRow::kColumns> BlockListRow::kHeadings
    = {"ID", "Type", "Name", "Next", "False", "Data", "L", "R", "M", "Speed", "W"};

namespace {

QString IDText(qint32 id)
{
    return QStringLiteral("ID") + QString::number(id);
}

bool SameAddress(const QString &a, const QString &b)
{
    // Addresses compare without regard to case, so "0x0B43" equals "0x0b43".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString BlockListRow::MemAddAndCont(const QString &adr)
{
    const QString name = Common::MemMapName(adr);
    QString label = adr;
    // Only the first "0x", wherever it stands, is removed before the address is upper-cased.
    const qsizetype at = label.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        label.remove(at, 2);
    label = label.toUpper();
    // The map name is appended only when `Common::MemMapName` gives one.
    return name.isEmpty() ? label : label + u':' + name;
}

QString BlockListRow::CalcSummary(const MEditClass &b)
{
    const QString &op = b.mCalcOpeStr;
    const QString &c = b.mCalcConst;
    const QString &src1 = b.mCalcVar[0];
    const QString &src2 = b.mCalcVar[1];
    const QString &dst = b.mCalcVar[2];
    if (b.mType == MEditClass::kTypeComp) {
        // The jump targets come from the block alone, with no following row.
        const QString jumps = QStringLiteral(" then goto ") + IDText(BlockJumps::ShownNext(b))
            + QStringLiteral(" else goto ") + IDText(BlockJumps::ShownFalse(b));
        // Type 1 compares one address with the constant, type 2 two addresses; any other type has
        // no summary.
        if (b.mCalcType == 1)
            return QStringLiteral("if x ") + op + u' ' + c + jumps + QStringLiteral(" (X:")
                + MemAddAndCont(src1) + u')';
        if (b.mCalcType == 2)
            return QStringLiteral("if y ") + op + QStringLiteral(" x") + jumps
                + QStringLiteral(" (Y:") + MemAddAndCont(src1) + QStringLiteral(",X:")
                + MemAddAndCont(src2) + u')';
        return QString();
    }
    switch (b.mCalcType) {
    case 1:
        return QStringLiteral("x = ") + c + QStringLiteral(" (X:") + MemAddAndCont(dst) + u')';
    case 2:
        return QStringLiteral("y = x (Y:") + MemAddAndCont(dst) + QStringLiteral(",X:")
            + MemAddAndCont(src1) + u')';
    case 3:
        // When the destination is the source, the in-place form is shown: dst and src1 both
        // "0x10", op "+", constant "5" gives "x = x + 5 (X:10)".
        if (SameAddress(dst, src1))
            return QStringLiteral("x = x ") + op + u' ' + c + QStringLiteral(" (X:")
                + MemAddAndCont(dst) + u')';
        return QStringLiteral("y = x ") + op + u' ' + c + QStringLiteral(" (Y:")
            + MemAddAndCont(dst) + QStringLiteral(",X:") + MemAddAndCont(src1) + u')';
    case 4:
        // Type 4 combines two addresses; it is written in place when the destination is either
        // operand, otherwise with a third name z.
        if (SameAddress(dst, src1))
            return QStringLiteral("y = y ") + op + QStringLiteral(" x (Y:") + MemAddAndCont(dst)
                + QStringLiteral(",X:") + MemAddAndCont(src2) + u')';
        if (SameAddress(dst, src2))
            return QStringLiteral("y = x ") + op + QStringLiteral(" y (Y:") + MemAddAndCont(dst)
                + QStringLiteral(",X:") + MemAddAndCont(src1) + u')';
        return QStringLiteral("z = x ") + op + QStringLiteral(" y (Z:") + MemAddAndCont(dst)
            + QStringLiteral(",X:") + MemAddAndCont(src1) + QStringLiteral(",Y:")
            + MemAddAndCont(src2) + u')';
    default:
        return QString();
    }
}

BlockListRow BlockListRow::SetBlockToList(
    const std::shared_ptr<MEditClass> &block, const MEditClass *following)
{
    BlockListRow row;
    const MEditClass &b = *block;
    row.block = block;
    row.id = b.mID;
    row.type = b.mType;
    // IDs are padded to three digits, so 7 reads "007".
    row.cells[kColID] = QStringLiteral("%1").arg(b.mID, 3, 10, QLatin1Char('0'));
    // Negative IDs are written without padding.
    if (b.mID < 0)
        row.cells[kColID] = QString::number(b.mID);
    row.cells[kColType] = b.GetType();
    row.cells[kColName] = b.mNameUTF;
    row.next = BlockJumps::ShownNext(b, following);
    // "Return" is shown only for a returning block with no explicit jump that does not end the
    // program.
    row.returns = b.mJumpID.isEmpty() && BlockJumps::Returns(b) && !BlockJumps::EndsProgram(b);
    if (row.returns)
        row.cells[kColNext] = QStringLiteral("Return");
    else if (row.next != -1 || !(BlockJumps::EndsProgram(b) || BlockJumps::RunsIntoFollowing(b)))
        row.cells[kColNext] = IDText(row.next);
    if (b.mType == MEditClass::kTypeComp) {
        row.falseTarget = BlockJumps::ShownFalse(b);
        row.cells[kColFalse] = IDText(row.falseTarget);
    }
    row.cells[kColWait] = b.DoWait();
    switch (b.mType) {
    case MEditClass::kTypePose:
        // Only POSE rows set LED colours; every other row leaves all three empty.
        row.leds = {b.mLEDEyeLC, b.mLEDEyeRC, b.mLEDMouthCx};
        row.cells[kColData] = b.GetServoString(1, 22);
        // Speed is stored in 20 ms steps: 5 reads "100ms".
        row.cells[kColSpeed]
            = QString::number(static_cast<int>(b.mSpeed) * 20) + QStringLiteral("ms");
        break;
    case MEditClass::kTypeComp:
    case MEditClass::kTypeCalc:
        row.cells[kColData] = CalcSummary(b);
        break;
    case MEditClass::kTypeCall:
    case MEditClass::kTypePlay:
    case MEditClass::kTypeRead:
    case MEditClass::kTypeWrite:
        row.cells[kColData] = b.mExecFile;
        break;
    case MEditClass::kTypeRem:
        // The comment is copied, so removing its line breaks keeps the cell on one line without
        // changing the block.
        row.cells[kColData] = QString(b.mComment).remove(u'\r').remove(u'\n');
        break;
    case MEditClass::kTypeWait:
        // Widened to 64 bits before multiplying by 20, so a large wait value cannot overflow.
        row.cells[kColData]
            = QString::number(static_cast<qint64>(b.mWaitData) * 20) + QStringLiteral("ms");
        break;
    default:
        break;
    }
    return row;
}
