// The editor's document commands: its menu items and their enabling, Save with
// its checks, Revert, Close with the unsaved-work question, the folder button,
// and what a double-click on a block row does.
#include "do4/editor/DO4Editor.h"

#include "common/Common.h"
#include "common/FileTypes.h"
#include "do4/editor/BlockActions.h"
#include "do4/editor/BlockPaste.h"
#include "do4/editor/PlayWin.h"
#include "do4/editor/ui/BlockListModel.h"
#include "pose/PoseWin.h"
#include "shell/DialogFolder.h"
#include "shell/FolderView.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/WindowMenuItem.h"
#include "voice/SoundPlayer.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>

void DO4Editor::AddMenuHandlers()
{
    MenuBar1 *bar = MenuBar1::Get();
    bar->AddMenuHandler(this, QStringLiteral("FileClose"), [this] { return FileClose_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("FileSave"), [this] { return FileSave_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("FileSaveAs"), [this] { return FileSaveAs_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("FileRevert"), [this] { return FileRevert_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("EditCopy"), [this] { return EditCopy_Action(); });
    bar->AddMenuHandler(this, QStringLiteral("EditPaste"), [this] { return EditPaste_Action(); });
    bar->AddMenuHandler(
        this, QStringLiteral("EditPasteOver"), [this] { return EditPasteOver_Action(); });
    bar->SetEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
    // Shortcuts see the items' states only while these are kept current.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
        [] { MenuBar1::Get()->RefreshSoon(); });
    connect(mUi.lb->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [] { MenuBar1::Get()->RefreshSoon(); });
}

void DO4Editor::Event_EnableMenuItems()
{
    FileClose()->setEnabled(true);
    FileRevert()->setEnabled(!mDoc.mFile.isEmpty() && QFileInfo::exists(mDoc.mFile));
    FileSave()->setEnabled(IsDirty(false));
    FileSaveAs()->setEnabled(true);
    EditCopy()->setEnabled(BlockPaste::CanCopy(mTarget.get()));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    EditPaste()->setEnabled(data
        && BlockPaste::CanPaste(
            data->hasText(), data->text(), data->hasFormat(QLatin1String(BlockPaste::kBlockMime))));
    // Only a line of the selected block's own kind can go over it.
    const QString text = data && data->hasText() ? data->text() : QString();
    const int type = mTarget ? mTarget->mType : MEditClass::kTypeNone;
    EditPasteOver()->setEnabled((type == MEditClass::kTypePose && Common::IsMoveCommand(text))
        || (type == MEditClass::kTypePlay && Common::IsPlayCommand(text)));
}

bool DO4Editor::FileClose_Action()
{
    close();
    return true;
}

bool DO4Editor::FileSave_Action()
{
    if (FlushRowOrder())
        SaveData(mDoc.mFile);
    return true;
}

bool DO4Editor::FileSaveAs_Action()
{
    if (FlushRowOrder())
        SaveData(QString());
    return true;
}

// Re-reads the file as it now is, dropping every edit since the last save.
bool DO4Editor::FileRevert_Action()
{
    if (mDoc.mFile.isEmpty())
        return true;
    // Read by the same rules as opening: a file that cannot be read leaves
    // the document as it is, one that is no program file is named.
    const Do4ReadResult read = Do4Document::ReadFile(mDoc.mFile);
    if (!read.ok()) {
        if (read.opened)
            ShowMessage(read.error);
        return true;
    }
    const int row = mNowSelect;
    ShowData(mDoc.mFile, read.bytes);
    if (row >= 0 && row < mUi.lbModel->rowCount())
        mUi.lb->selectRow(row);
    MenuBar1::Get()->Refresh();
    return true;
}

bool DO4Editor::MaySave()
{
    for (const QString &question : {BlockActions::NotAProgramQuestion(mDoc),
             BlockActions::DanglingJumpQuestion(mDoc.DanglingJumpBlocks())}) {
        if (!question.isEmpty()
            && !AskToGoOn(QStringLiteral("SaveQuestion"), question, QStringLiteral("Save"),
                QStringLiteral("SavePB")))
            return false;
    }
    return true;
}

bool DO4Editor::AskToGoOn(
    const QString &boxName, const QString &question, const QString &goOn, const QString &goOnName)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), question, QMessageBox::NoButton, this);
    box.setObjectName(boxName);
    MessageText::Fit(&box);
    QAbstractButton *accepted = box.addButton(goOn, QMessageBox::AcceptRole);
    accepted->setObjectName(goOnName);
    box.addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("CancelPB"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == accepted;
}

QString DO4Editor::AskSaveFile()
{
    // A new document proposes its untitled name, a saved one its own.
    const QString name
        = mDoc.mFile.isEmpty() ? DocumentTitleOf(this) : QFileInfo(mDoc.mFile).fileName();
    QFileDialog dialog(this, QString(), DialogFolder::StartFile({mDoc.mFile}, name),
        FileTypes::Filter(QStringLiteral("DO4FILE")));
    dialog.setObjectName(QStringLiteral("SaveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    // A name typed without ".DO4" ("walk2", "walk.v2") gets it, or the program
    // would refuse the file it wrote. The dialog (the desktop's own, maybe)
    // asked only about the name as typed, so a file of the longer name is
    // asked about here.
    const QString file = Do4Document::WithProgramExtension(chosen);
    const QString tooLong = Do4Document::SaveNameProblem(file);
    if (!tooLong.isEmpty()) {
        ShowMessage(tooLong);
        return {};
    }
    if (file != chosen && QFileInfo::exists(file)) {
        if (!MessageText::MayReplace(this, windowTitle(), file))
            return {};
    }
    return file;
}

// A document changed since it was read or created asks before its window
// closes; Cancel, or a save that did not happen, keeps it open. The page's
// answer changes nothing yet: a close that goes ahead drops the page with the
// window, and only a save carries the answer out at once.
bool DO4Editor::MayClose()
{
    if (mCloseAgreed)
        return true;
    // The row-order check would ask about the page again while a question is up.
    mUi.RowOrderCheckTimer->stop();
    const QMessageBox::StandardButton page = AskPanelEdits();
    if (page == QMessageBox::Cancel)
        return false;
    if (page == QMessageBox::Apply) {
        // Input the program cannot hold is said now, before the save question.
        MEditClass applied = *mPanelBlock;
        const QString problem = PanelData().Apply(applied);
        if (!problem.isEmpty()) {
            QApplication::beep();
            ShowMessage(problem);
            return false;
        }
    }
    // Rows still waiting for the order check are part of the program; with
    // no edits on the page, settling them loses nothing of the user's.
    if (page == QMessageBox::NoButton && !FlushRowOrder())
        return false;
    const bool changed
        = page == QMessageBox::Apply || (IsDirty(false) && mDoc.mDataNowUTF != mShownText);
    const auto save = [this, page] { return SaveOnClose(page); };
    if (changed && !UnsavedWork::AskToSave(this, CloseQuestion(), save))
        return false;
    mCloseAgreed = true;
    return true;
}

bool DO4Editor::SaveOnClose(QMessageBox::StandardButton page)
{
    const QScopedValueRollback<bool> keep(mPanelKept, page == QMessageBox::Discard);
    if (page == QMessageBox::Apply && !DoPanelAnswer(page))
        return false;
    if (!FlushRowOrder())
        return false;
    SaveData(mDoc.mFile);
    return !IsDirty(false);
}

QString DO4Editor::CloseQuestion() const
{
    if (mDoc.mFile.isEmpty())
        return QStringLiteral("The new program \"%1\" is not saved in a file. Save it before "
                              "closing?")
            .arg(DocumentTitleOf(this));
    return QStringLiteral("Save the changes to \"%1\" before closing?")
        .arg(QDir::toNativeSeparators(mDoc.mFile));
}

void DO4Editor::CancelClose()
{
    mCloseAgreed = false;
}

void DO4Editor::closeEvent(QCloseEvent *event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Event_Close();
}

void DO4Editor::Event_Close()
{
    RemoveWindowMenuItem(this);
}

void DO4Editor::SaveFolderBB_Action()
{
    if (mDoc.mFile.isEmpty() || !QFileInfo::exists(mDoc.mFile))
        return;
    FolderView::Show(this, QFileInfo(mDoc.mFile).absolutePath());
}

void DO4Editor::lb_DoubleClick()
{
    const QModelIndex at = mUi.lb->currentIndex();
    const Block block = mUi.lbModel->BlockAt(at.row());
    if (!at.isValid() || !block)
        return;
    const BlockActions::Action action = BlockActions::ForDoubleClick(
        mDoc, *block, at.column(), at.data().toString(), Common::G().HomePosition);
    switch (action.kind) {
    case BlockActions::Action::SelectBlock:
        for (int row = 0; row < mUi.lbModel->rowCount(); ++row)
            if (mUi.lbModel->BlockAt(row)->mID == action.blockID) {
                mUi.lb->selectRow(row);
                break;
            }
        break;
    case BlockActions::Action::OpenProgram:
        emit OpenFileRequested(action.file);
        break;
    case BlockActions::Action::PlaySound: {
        auto *sound = new SoundPlayer(action.file);
        if (!sound->IsOpen()) {
            const QString problem = sound->Problem();
            delete sound;
            ShowMessage(
                QStringLiteral("The sound \"%1\" cannot be played. %2").arg(action.title, problem));
            break;
        }
        (new PlayWin)->DoSound(sound, action.title);
        break;
    }
    case BlockActions::Action::SendPose: {
        PoseWin *pose = PoseWin::Get();
        pose->show();
        pose->raise();
        for (int i = 0; i < Common::kServoCount; ++i)
            pose->SetServoValue(i + 1, action.angle[i]);
        pose->mvtEF()->setEditText(action.moveTime);
        break;
    }
    case BlockActions::Action::None:
        break;
    }
}
