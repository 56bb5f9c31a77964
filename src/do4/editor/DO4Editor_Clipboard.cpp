// Copy and Paste of the editor: a block goes to the shared block clipboard;
// pose lines and sound lines on the clipboard become POSE and Play blocks.
#include "do4/editor/DO4Editor.h"

#include "common/Common.h"
#include "do4/editor/BlockPaste.h"
#include "do4/editor/ui/BlockListModel.h"
#include "shell/MenuBar1.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTableView>

bool DO4Editor::EditCopy_Action()
{
    if (!FlushRowOrder())
        return true;
    // The shortcut may arrive while the item is off: START, END and the end
    // record are never copied.
    if (!BlockPaste::CanCopy(mTarget.get()))
        return true;
    auto *data = new QMimeData;
    data->setData(QLatin1String(BlockPaste::kBlockMime),
        BlockPaste::Copy(*mTarget, mList.TargetsOf(mList.SelectedRow())));
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool DO4Editor::EditPaste_Action()
{
    return PasteText(false);
}

bool DO4Editor::EditPasteOver_Action()
{
    return PasteText(true);
}

// Clipboard text goes before a copied block.
bool DO4Editor::PasteText(bool over)
{
    if (!FlushRowOrder())
        return true;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return true;
    if (data->hasText()) {
        PasteLines(data->text(), over);
    } else if (data->hasFormat(QLatin1String(BlockPaste::kBlockMime))) {
        // The block list pastes, so the copy and the blocks around it run
        // on as the list shows them.
        if (const auto &copied = Common::G().BlockClipboard) {
            const QString failed = mList.PasteBlock(*copied, BlockPaste::CopiedTargets());
            ListChanged(false);
            if (!failed.isEmpty())
                ShowMessage(failed);
        }
    }
    MenuBar1::Get()->Refresh();
    return true;
}

// Pasting over (or with Alt held, read anew for every line) a line
// overwrites the selected block of its type instead of adding one.
void DO4Editor::PasteLines(const QString &text, bool overwrite)
{
    const auto altHeld
        = [] { return bool(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier); };
    // Overwriting reloads the block's page: edits typed on it are asked about first.
    const bool overwritable = mTarget
        && (mTarget->mType == MEditClass::kTypePose || mTarget->mType == MEditClass::kTypePlay);
    if ((overwrite || altHeld()) && overwritable && !SettlePanelEdits())
        return;
    QStringList problems;
    for (const QString &line : BlockPaste::Lines(text)) {
        const bool over = overwrite || altHeld();
        QString problem;
        if (Common::IsMoveCommand(line))
            problem
                = PastePoseLine(line, over && mTarget && mTarget->mType == MEditClass::kTypePose);
        else if (Common::IsPlayCommand(line))
            problem
                = PasteSoundLine(line, over && mTarget && mTarget->mType == MEditClass::kTypePlay);
        if (!problem.isEmpty())
            problems.append(problem);
    }
    if (!problems.isEmpty()) {
        QApplication::beep();
        ShowMessage(problems.join(QLatin1Char('\n')));
    }
}

QString DO4Editor::PastePoseLine(const QString &line, bool overwrite)
{
    const auto pose = BlockPaste::ParsePoseLine(line);
    if (!pose)
        return QString();
    if (!overwrite) {
        mAddType = MEditClass::kTypePose;
        mAddName = QStringLiteral("POSE %1").arg(mUi.lbModel->rowCount(), 3, 10, QLatin1Char('0'));
        if (!AddedNewBlock())
            return QString();
    }
    if (!mTarget || mTarget->mType != MEditClass::kTypePose)
        return QString();
    const QString problem = BlockPaste::ApplyPoseLine(*mTarget, *pose, Common::G().HomePosition);
    if (problem.isEmpty())
        RefreshTarget();
    return problem;
}

QString DO4Editor::PasteSoundLine(const QString &line, bool overwrite)
{
    if (!overwrite) {
        mAddType = MEditClass::kTypePlay;
        mAddName = QStringLiteral(" <<  SOUND  %1  >>")
                       .arg(mUi.lbModel->rowCount(), 3, 10, QLatin1Char('0'));
        if (!AddedNewBlock())
            return QString();
    }
    if (!mTarget || mTarget->mType != MEditClass::kTypePlay)
        return QString();
    const CardPath::Result path = BlockPaste::SoundLinePath(line, mDoc.mFile);
    if (!path.ok())
        return path.error;
    mTarget->mExecFile = path.path;
    RefreshTarget();
    return QString();
}

// A line goes only into a block just added, never into the one that was
// selected before, should adding fail.
bool DO4Editor::AddedNewBlock()
{
    const int rows = mUi.lbModel->rowCount();
    AddNewBlock();
    return mUi.lbModel->rowCount() > rows && mTarget && mTarget->mType == mAddType;
}

// After a block was changed in place: texts, offsets, its row and its page.
void DO4Editor::RefreshTarget()
{
    ApplyBlockPos();
    SetBlockToList(mTarget, -2);
    IsDirty(true);
    const int row = mNowSelect;
    mUi.lb->clearSelection();
    mUi.lb->selectRow(row);
}
