/*
 * Turns a double-click on a block list row into an Action the window carries out, and builds the
 * questions a save asks. Jump columns yield a block to select. Call, Read and Write blocks yield a
 * program to open and Play blocks a sound, each through FileAction, which looks up the block's
 * file from the card root found for the document's file. Pose blocks yield the angles to send.
 * Every failure leaves the kind None, with the reason only in problem.
 */
#include "do4/editor/BlockActions.h"

#include "do4/model/CardRoot.h"
#include "do4/model/MEditClass.h"

#include <QFileInfo>
#include <QStringList>

namespace BlockActions {

namespace {

// Block speed times this gives the move time: a speed of 5 becomes "100" ms.
constexpr int kMsPerSpeedUnit = 20;
constexpr qsizetype kListed = 8; // block IDs named in the save question

// The kind stays None whenever problem is set, so the window does nothing for a file that was not
// found.
Action FileAction(const Do4Document &doc, const MEditClass &block, Action::Kind kind)
{
    Action action;
    if (doc.mFile.isEmpty()) {
        action.problem = QStringLiteral("The program has not been saved.");
        return action;
    }
    // Also remembered as the card root the file dialogs start from.
    const QString root = FindHartFolder(doc.mFile);
    const CardPath::Result found = CardPath::Resolve(root, block.mExecFile);
    // A sound that is a folder or a pipe goes on to the sound check, which names it.
    const bool notAFile = kind != Action::PlaySound && !QFileInfo(found.path).isFile();
    // A resolved path that is not a file is reported with the block's own text; a failed lookup is
    // reported with the resolver's error.
    if (!found.ok() || notAFile) {
        action.problem
            = found.ok() ? QStringLiteral("\"%1\" is a folder.").arg(block.mExecFile) : found.error;
        return action;
    }
    action.kind = kind;
    action.file = found.path;
    action.title = QFileInfo(found.path).fileName();
    return action;
}

} // namespace

// Case is ignored and spaces after the prefix are dropped, so "id 12" gives 12. "ID" alone or
// "Return" gives none, because no number parses.
std::optional<qint32> JumpCellID(const QString &cell)
{
    if (!cell.startsWith(QLatin1String("ID"), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const qint32 id = cell.mid(2).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

Action ForDoubleClick(const Do4Document &doc, const MEditClass &block, int column,
    const QString &cell, const std::array<int, Common::kServoCount> &home)
{
    // A jump cell that names no block still returns here with kind None, so it never reaches the
    // block's own action.
    if (column == kNextColumn || column == kFalseColumn) {
        Action action;
        if (const auto id = JumpCellID(cell)) {
            action.kind = Action::SelectBlock;
            action.blockID = *id;
        }
        return action;
    }
    switch (block.mType) {
    case MEditClass::kTypeCall:
    case MEditClass::kTypeRead:
    case MEditClass::kTypeWrite:
        return FileAction(doc, block, Action::OpenProgram);
    case MEditClass::kTypePlay:
        return FileAction(doc, block, Action::PlaySound);
    case MEditClass::kTypePose: {
        // Every servo the block holds, 23 and 24 included: the pose sent is the block's.
        Action action;
        action.kind = Action::SendPose;
        for (int i = 0; i < Common::kServoCount; ++i)
            action.angle[i] = home[i] + block.mServo[i + 1];
        action.moveTime = QString::number(int(block.mSpeed) * kMsPerSpeedUnit);
        return action;
    }
    default:
        return Action();
    }
}

QString DanglingJumpQuestion(const QList<qint32> &blockIDs)
{
    if (blockIDs.isEmpty())
        return QString();
    QStringList ids;
    // With ten dangling IDs, the first eight are listed and then " and 2 more".
    for (qsizetype i = 0; i < blockIDs.size() && i < kListed; ++i)
        ids.append(QString::number(blockIDs[i]));
    QString list = ids.join(QStringLiteral(", "));
    if (blockIDs.size() > kListed)
        list += QStringLiteral(" and %1 more").arg(blockIDs.size() - kListed);
    return QStringLiteral("Block(s) %1 jump to a block that no longer exists; the robot would "
                          "jump to an old address there. Save anyway?")
        .arg(list);
}

QString NotAProgramQuestion(const Do4Document &doc)
{
    if (doc.mFile.isEmpty())
        return QString();
    const QString name = QFileInfo(doc.mFile).fileName();
    // This case is checked before HoldsNoBlock, so a file whose other bytes would be left out gets
    // this question instead of the empty-program one.
    if (doc.SaveLeavesOutFileBytes()) {
        const QString backup = QFileInfo(Do4Document::BackupPath(doc.mFile)).fileName();
        return QStringLiteral("\"%1\" held no program blocks; saving writes the program the list "
                              "shows and leaves out what else the file held (%2). Save anyway?")
            .arg(name,
                backup.isEmpty()
                    ? QStringLiteral("no backup keeps it: only a \".DO4\" file has one")
                    : QStringLiteral("saved over it, the backup %1 keeps it").arg(backup));
    }
    if (!doc.HoldsNoBlock())
        return QString();
    return QStringLiteral("\"%1\" holds no program blocks; saving writes it as a program and "
                          "may change its data. Save anyway?")
        .arg(name);
}

} // namespace BlockActions
