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

#include <algorithm>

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
    const QStringList lines = BlockPaste::Lines(text);
    const bool pastes = std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return Common::IsMoveCommand(line) || Common::IsPlayCommand(line);
    });
    // A pasted line either reloads the selected block's page or selects a
    // block added for it: edits typed on the page are asked about before
    // anything changes, so Cancel leaves the program and the page as they were.
    if (!pastes || !SettlePanelEdits())
        return;
    const auto altHeld
        = [] { return bool(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier); };
    QStringList problems;
    for (const QString &line : lines) {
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

// A line goes over the selected block, or into the very block added for it,
// never into whichever block happens to be selected after the add.
QString DO4Editor::PastePoseLine(const QString &line, bool overwrite)
{
    const auto pose = BlockPaste::ParsePoseLine(line);
    if (!pose)
        return QString();
    Block block = mTarget;
    if (!overwrite) {
        mAddType = MEditClass::kTypePose;
        mAddName = QStringLiteral("POSE %1").arg(mUi.lbModel->rowCount(), 3, 10, QLatin1Char('0'));
        block = AddNewBlock();
    }
    if (!block || block->mType != MEditClass::kTypePose)
        return QString();
    const QString problem = BlockPaste::ApplyPoseLine(*block, *pose, Common::G().HomePosition);
    if (problem.isEmpty())
        RefreshBlock(block);
    return problem;
}

QString DO4Editor::PasteSoundLine(const QString &line, bool overwrite)
{
    Block block = mTarget;
    if (!overwrite) {
        mAddType = MEditClass::kTypePlay;
        mAddName = QStringLiteral(" <<  SOUND  %1  >>")
                       .arg(mUi.lbModel->rowCount(), 3, 10, QLatin1Char('0'));
        block = AddNewBlock();
    }
    if (!block || block->mType != MEditClass::kTypePlay)
        return QString();
    const CardPath::Result path = BlockPaste::SoundLinePath(line, mDoc.mFile);
    if (!path.ok())
        return path.error;
    block->mExecFile = path.path;
    RefreshBlock(block);
    return QString();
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
