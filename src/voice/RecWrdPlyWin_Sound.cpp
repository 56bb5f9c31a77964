// The voice player's sound side: the card root, the selected row's file,
// playing, volume and the PLAY line.
#include "shell/MessageText.h"
#include "voice/RecWrdPlyWin.h"

#include "common/Common.h"
#include "shell/DialogFolder.h"
#include "shell/MenuBar1.h"
#include "shell/NoticeLine.h"
#include "voice/SoundPlayer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kPlay = QStringLiteral("Play");
const QString kStop = QStringLiteral("Stop");

} // namespace

void RecWrdPlyWin::AddMenuHandlers()
{
    MenuBar1 *bar = MenuBar1::Get();
    bar->AddMenuHandler(this, QStringLiteral("EditCopy"), [this] { return EditCopy_Action(); });
    bar->SetEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
}

void RecWrdPlyWin::Event_EnableMenuItems()
{
    MenuBar1::Get()->EditCopy()->setEnabled(mCopyBB->isEnabled());
}

bool RecWrdPlyWin::EditCopy_Action()
{
    CopySound();
    return true;
}

void RecWrdPlyWin::CopyBB_Action()
{
    CopySound();
}

void RecWrdPlyWin::SetCopyEnabled(bool enabled)
{
    mCopyBB->setEnabled(enabled);
    // The Edit menu's Copy and its shortcut follow at once, not only when the menu opens.
    MenuBar1::Get()->Refresh();
}

void RecWrdPlyWin::DropSound()
{
    if (mSnd && mSnd->IsPlaying())
        mSnd->Stop();
    mSnd.reset();
    SetNote(QString());
    ShowPlayState();
}

void RecWrdPlyWin::SetSoundFile()
{
    const QList<QListWidgetItem *> selected = mWlb->selectedItems();
    if (selected.isEmpty()) {
        // Copy keeps naming the last file found, so a line can still be copied
        // after the list was refilled.
        DropSound();
        return;
    }
    DropSound();
    const QString fileText = selected.first()->data(Qt::UserRole).toString();
    // With the table's folder missing the row has no file: nothing of an earlier
    // row may stay playable or copyable in its place.
    const QString entry = mCard.FindRowEntry(mVType, fileText);
    // A folder or a pipe where the file belongs is no file to copy, but the
    // line below says what it is.
    const bool isFile = !entry.isEmpty() && QFileInfo(entry).isFile();
    mSFile = isFile ? entry : QString();
    if (entry.isEmpty()) {
        // Play stays grey; the line says which file is not there, so the user
        // knows what to copy where. Every choice of a row looks again.
        SetNote(VoiceCard::MissingNote(mCard.LookedForPath(mVType, fileText)));
        SetCopyEnabled(false);
        return;
    }
    mSnd = std::make_unique<SoundPlayer>(entry);
    mSnd->SetVolume(mVol);
    // Play stays disabled for a file that cannot be played; the line says why.
    SetNote(mSnd->Problem());
    if (!mSnd->IsOpen()) {
        mSnd.reset();
    } else {
        connect(mSnd.get(), &SoundPlayer::StateChanged, this, &RecWrdPlyWin::ShowSoundNote);
        connect(mSnd.get(), &SoundPlayer::StateChanged, this, &RecWrdPlyWin::ShowPlayState);
        connect(mSnd.get(), &SoundPlayer::Decoded, this, &RecWrdPlyWin::ShowSoundNote);
    }
    ShowPlayState();
    SetCopyEnabled(isFile && VoiceCard::CanPlayLine(QFileInfo(entry).absoluteFilePath()));
}

void RecWrdPlyWin::PlayBB_Action()
{
    if (!mSnd)
        return;
    // What the sound does decides, not the caption, which the timer may not
    // have caught up with: a sound chosen or ended since its last tick plays.
    if (mSnd->IsPlaying()) {
        mSnd->Stop();
    } else {
        mSnd->Play(mVol);
        ShowSoundNote();
    }
    ShowPlayState();
}

void RecWrdPlyWin::ShowSoundNote()
{
    // While a long sound is read the timer's ticks say how far.
    if (mSnd && (!mSnd->IsLoading() || !mSnd->Problem().isEmpty()))
        SetNote(mSnd->Problem());
}

void RecWrdPlyWin::PlayTimer_Action()
{
    if (mSnd && mSnd->IsLoading() && mSnd->Problem().isEmpty())
        SetNote(mSnd->LoadingText());
    ShowPlayState();
}

void RecWrdPlyWin::ShowPlayState()
{
    // A file whose samples turned out undecodable cannot be played either.
    const bool playable = mSnd && mSnd->IsOpen();
    if (mPlayBB->isEnabled() != playable)
        mPlayBB->setEnabled(playable);
    // With no sound nothing plays: a "Stop" left from a dropped sound would
    // name an action the button cannot take.
    const QString caption = mSnd && mSnd->IsPlaying() ? kStop : kPlay;
    if (mPlayBB->text().compare(caption, Qt::CaseInsensitive) != 0)
        mPlayBB->setText(caption);
}

void RecWrdPlyWin::SetNote(const QString &text)
{
    // Broken into lines of the note's width, at blanks where it can be, so a
    // long file name is not cut either.
    const NoticeLine::Broken shown = NoticeLine::Break(text, mNoteLB->font(), mNoteLB->width());
    if (mNoteLB->text() != shown.text)
        mNoteLB->setText(shown.text);
    ReserveNote(shown.height + 2 * kNotePadding);
}

void RecWrdPlyWin::ReserveNote(int height)
{
    if (height <= mNoteLB->height())
        return;
    mNoteLB->resize(mNoteLB->width(), height);
    mContent->setFixedHeight(kNoteTop + height + kBottomMargin);
    // The window takes its new height at once, not at the next turn of the event loop.
    layout()->activate();
}

void RecWrdPlyWin::VolSld_ValueChanged(int value)
{
    mVol = value;
    if (mSnd)
        mSnd->SetVolume(mVol);
    mVolLB->setText(QString::number(mVol));
}

void RecWrdPlyWin::CopySound()
{
    if (mSFile.isEmpty() || !QFileInfo::exists(mSFile))
        return;
    const QString path = QFileInfo(mSFile).absoluteFilePath();
    if (!VoiceCard::CanPlayLine(path))
        return;
    QApplication::clipboard()->setText(VoiceCard::PlayLine(path));
}

void RecWrdPlyWin::FolderBB_Action()
{
    if (!mFolderDialog) {
        mFolderDialog = new QFileDialog(this);
        mFolderDialog->setObjectName(QStringLiteral("FolderDialog"));
        mFolderDialog->setFileMode(QFileDialog::Directory);
        mFolderDialog->setOption(QFileDialog::ShowDirsOnly);
        connect(mFolderDialog, &QFileDialog::fileSelected, this, &RecWrdPlyWin::FolderChosen);
    }
    mFolderDialog->setDirectory(DialogFolder::Start({mCard.Root()}));
    mFolderDialog->open();
}

void RecWrdPlyWin::FolderChosen(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QString root = QFileInfo(folder).absoluteFilePath();
    // A folder without both sound folders changes nothing, so the shown root
    // always names the card the sounds come from; the user learns why.
    const VoiceCard::Choice choice = mCard.Choose(root);
    if (choice != VoiceCard::Choice::Applied) {
        auto *box = new QMessageBox(QMessageBox::Information, windowTitle(),
            VoiceCard::ChoiceProblem(choice, root), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("FolderRefusedMessage"));
        MessageText::Fit(box);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    mRecEF->setText(mCard.ShownRoot());
    Common::G().HartFolder = root;
    QString error;
    if (!Common::SaveHartFolder(&error)) {
        auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(),
            QStringLiteral("The card folder could not be remembered for the next start:\n%1")
                .arg(error),
            QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("SaveHartFolderMessage"));
        MessageText::Fit(box);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    SetSoundFile();
}
