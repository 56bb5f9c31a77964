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

#include <utility>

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
        // The pasted copy is selected, which leaves the page: its edits are
        // asked about before the copy is added, so Cancel adds nothing. The
        // block list pastes, so the copy and the blocks around it run on as
        // the list shows them.
        const auto &copied = Common::G().BlockClipboard;
        if (copied && SettlePanelEdits()) {
            TakeNewProgramFrame();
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
    // Every line is checked before anything changes: a line the program
    // cannot take adds no block, and alone it asks nothing about the page.
    QList<BlockPaste::CheckedLine> ready;
    QStringList problems;
    for (const QString &line : BlockPaste::Lines(text)) {
        BlockPaste::CheckedLine checked
            = BlockPaste::CheckLine(line, mDoc.mFile, Common::G().HomePosition);
        if (!checked.problem.isEmpty())
            problems.append(checked.problem);
        else if (checked.type != MEditClass::kTypeNone)
            ready.append(std::move(checked));
    }
    // A pasted line either reloads the selected block's page or selects a
    // block added for it: edits typed on the page are asked about before
    // anything changes, so Cancel leaves the program and the page as they were.
    if (!ready.isEmpty() && SettlePanelEdits()) {
        const auto altHeld
            = [] { return bool(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier); };
        for (const BlockPaste::CheckedLine &line : std::as_const(ready))
            PasteLine(line, (overwrite || altHeld()) && mTarget && mTarget->mType == line.type);
    }
    if (!problems.isEmpty()) {
        QApplication::beep();
        ShowMessage(problems.join(QLatin1Char('\n')));
    }
}

// A line goes over the selected block, or into the very block added for it,
// never into whichever block happens to be selected after the add.
void DO4Editor::PasteLine(const BlockPaste::CheckedLine &line, bool overwrite)
{
    const bool pose = line.type == MEditClass::kTypePose;
    Block block = mTarget;
    if (!overwrite) {
        // Named after the rows the block joins, the frame's too.
        TakeNewProgramFrame();
        mAddType = line.type;
        const int number = mUi.lbModel->rowCount();
        mAddName = pose ? QStringLiteral("POSE %1").arg(number, 3, 10, QLatin1Char('0'))
                        : QStringLiteral(" <<  SOUND  %1  >>").arg(number, 3, 10, QLatin1Char('0'));
        block = AddNewBlock();
    }
    if (!block || block->mType != line.type)
        return;
    // The line was checked before the add, against the same home position:
    // the block takes it whole.
    if (pose)
        BlockPaste::ApplyPoseLine(*block, line.pose, Common::G().HomePosition);
    else
        block->mExecFile = line.soundPath;
    RefreshBlock(block);
}

void DO4Editor::RefreshBlock(const Block &block)
{
    ApplyBlockPos();
    IsDirty(true);
    // Another block's page may hold edits of its own: it is not reloaded.
    if (block != mTarget)
        return;
    SetBlockToList(mTarget, -2);
    const int row = mNowSelect;
    mUi.lb->clearSelection();
    mUi.lb->selectRow(row);
}
