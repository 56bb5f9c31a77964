/*
 * Manages the list of open motion scripts, where each row of mFlb carries its file, its last-left
 * text, its saved text, its line end and its file stamp in item data roles, and the editor shows
 * only the row at mTargetNum. A change of selection reaches ChangeData through flb_Change.
 * ChangeData stores the editor's text back into the row being left, saves that row if its text
 * changed, then loads the chosen row. SaveRow writes a row to its file, asking for a name while
 * the row is untitled, and refreshes that row's roles. RowModified compares each row's current
 * text with its saved text, and MayClose uses it to decide whether to ask before closing.
 */
#include "motion/MotionWin.h"

#include "common/FileStamp.h"
#include "common/FileTypes.h"
#include "common/Localize.h"
#include "motion/ScriptFile.h"
#include "shell/ChangedFileQuestion.h"
#include "shell/DialogFolder.h"
#include "shell/MessageText.h"

#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

namespace {

// What a row of the list holds besides its name.
constexpr int kFileRole = Qt::UserRole; // its file; empty while untitled
constexpr int kKeptRole = Qt::UserRole + 1; // its text as it stood when last left
constexpr int kSavedRole = Qt::UserRole + 2; // its text as its file holds it
constexpr int kLineEndRole = Qt::UserRole + 3; // the line end its file uses
constexpr int kStampRole = Qt::UserRole + 4; // its file as last read or written

const QColor kEvenRow(0xD2, 0xED, 0xF5);

QString TextFileFilter()
{
    return FileTypes::Filter(QStringLiteral("TEXTFILE"));
}

// The dropped files that may open as scripts, in the order given.
QStringList ScriptFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime)
        return files;
    for (const QUrl &url : mime->urls()) {
        const QFileInfo info(url.toLocalFile());
        // Remote URLs, folders and files whose names the TEXTFILE type does not accept are
        // skipped.
        if (url.isLocalFile() && info.isFile()
            && FileTypes::Accepts(QStringLiteral("TEXTFILE"), info.fileName()))
            files << info.filePath();
    }
    return files;
}

} // namespace

void MotionWin::AddRow(
    const QString &name, const QString &file, const QString &text, const QString &lineEnd)
{
    auto *item = new QListWidgetItem(name);
    item->setData(kFileRole, file);
    item->setData(kKeptRole, text);
    // An untitled row's saved text is empty, so RowModified counts it as modified only once it
    // holds text: a fresh empty untitled row can close without a question.
    item->setData(kSavedRole, file.isEmpty() ? QString() : text);
    item->setData(kLineEndRole, lineEnd);
    // Stripes go by position at insertion: the first row (count 0) gets kEvenRow, the second
    // white, the third kEvenRow again.
    item->setBackground(mFlb->count() % 2 == 0 ? kEvenRow : QColor(Qt::white));
    mFlb->addItem(item);
}

void MotionWin::SelectRow(int row)
{
    mFlb->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void MotionWin::MakeNewData()
{
    // The row count before AddRow is the new row's index, because AddRow appends; the same number
    // goes into the untitled name.
    const int n = mFlb->count();
    AddRow(ScriptFile::NewRowName(Localize::kUntitled(), n), QString(), QString(),
        QStringLiteral("\n"));
    SelectRow(n);
}

void MotionWin::flb_Change()
{
    const QList<QListWidgetItem *> selected = mFlb->selectedItems();
    // With nothing selected the row is -1, which saves the row being left and leaves the editor
    // empty and read-only.
    const int row = selected.isEmpty() ? -1 : mFlb->row(selected.constFirst());
    mSaveBB->setEnabled(row >= 0);
    if (row != mTargetNum)
        ChangeData(row);
}

void MotionWin::ChangeData(int row)
{
    // While mTargetNum is -1, item() returns null and there is nothing to store.
    if (QListWidgetItem *left = mFlb->item(mTargetNum)) {
        const QString text = ScriptText();
        // A change of letter case is a change: file names on the card depend on it.
        const bool changed = text != left->data(kKeptRole).toString();
        left->setData(kKeptRole, text);
        // If the save is cancelled or fails, the kept text still holds the edits, so the row stays
        // modified rather than losing them.
        if (changed)
            SaveRow(mTargetNum, text);
    }
    // The text above had to be read first: ScriptText reads the editor, which still shows the row
    // being left.
    mTargetNum = row;
    QListWidgetItem *shown = mFlb->item(row);
    mTargetFile = shown ? shown->data(kFileRole).toString() : QString();
    mFilenamelv->setText(shown ? shown->text() : QString());
    ShowScript(shown ? shown->data(kKeptRole).toString() : QString());
    // With no script shown, typed text would belong to none and be lost.
    mEditField->setReadOnly(!shown);
}

void MotionWin::SaveData()
{
    if (mTargetNum >= 0)
        SaveRow(mTargetNum, ScriptText());
}

QString MotionWin::ScriptText() const
{
    return ScriptFile::FromTextArea(mEditField->document()->toRawText());
}

QString MotionWin::AskScriptFile(const QString &proposed)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ScriptSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(TextFileFilter());
    dialog.setDirectory(DialogFolder::Start({mTargetFile}));
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    // A name typed without an extension ("wave") gets ".TXT", or Open would
    // not list the script. The dialog asked only about the name as typed, so
    // a file of the longer name is asked about here.
    const QString file = FileTypes::WithExtension(QStringLiteral("TEXTFILE"), chosen);
    const QFileInfo there(file);
    // A dangling symbolic link reports exists() as false, yet writing would follow it, so both
    // cases get the replace question. For example, "wave" becomes "wave.TXT" and is asked about
    // here, while "wave.TXT" typed in full was already asked about by the dialog.
    if (file != chosen && (there.exists() || there.isSymLink())) {
        if (!MessageText::MayReplace(this, windowTitle(), file))
            return {};
    }
    return file;
}

bool MotionWin::SaveRow(int row, const QString &text)
{
    QListWidgetItem *item = mFlb->item(row);
    if (!item)
        return false;
    QString file = item->data(kFileRole).toString();
    // An untitled row gets a dialog that proposes the row's own name.
    if (file.isEmpty())
        file = AskScriptFile(item->text());
    const FileStamp stamp = item->data(kStampRole).value<FileStamp>();
    if (file.isEmpty() || !ChangedFileQuestion::MaySave(this, stamp, file))
        return false;
    // A file moved away since it was read is made anew no more open than it was.
    const QString problem = ScriptFile::Write(
        file, text, item->data(kLineEndRole).toString(), stamp.NewFileLimit(file));
    if (!problem.isEmpty()) {
        ShowNote(QStringLiteral("SaveFailed"), problem);
        return false;
    }
    // The stamp is taken after the write, so the next save judges the file against what was just
    // written.
    item->setData(kStampRole, QVariant::fromValue(FileStamp::Take(file)));
    item->setData(kFileRole, file);
    item->setData(kSavedRole, text);
    // The row takes the file's name, which replaces the untitled name after the first save.
    item->setText(QFileInfo(file).fileName());
    // Only the shown row drives the window's file label and mTargetFile.
    if (row == mTargetNum) {
        mTargetFile = file;
        mFilenamelv->setText(item->text());
    }
    return true;
}

void MotionWin::OpenData(const QString &file)
{
    // An empty argument asks with a dialog, while a dropped file arrives as a path.
    const QString path = file.isEmpty()
        ? QFileDialog::getOpenFileName(this, QString(), DialogFolder::Start({mTargetFile}),
            TextFileFilter(), nullptr, QFileDialog::DontUseNativeDialog)
        : file;
    if (path.isEmpty())
        return;
    // A second row on the same file would overwrite the first one's edits.
    const QString identity = ScriptFile::Identity(path);
    // Untitled rows have no file and never match.
    for (int row = 0; row < mFlb->count(); ++row) {
        const QString rowFile = mFlb->item(row)->data(kFileRole).toString();
        if (!rowFile.isEmpty() && ScriptFile::Identity(rowFile) == identity) {
            SelectRow(row);
            return;
        }
    }
    const ScriptFile::ReadResult read = ScriptFile::Read(path);
    if (!read.ok()) {
        ShowNote(QStringLiteral("OpenFailed"), read.error);
        return;
    }
    AddRow(QFileInfo(path).fileName(), path, read.text, read.lineEnd);
    // AddRow sets no stamp, so it is put on the new row, which is the last one.
    mFlb->item(mFlb->count() - 1)->setData(kStampRole, QVariant::fromValue(FileStamp::Take(path)));
    SelectRow(mFlb->count() - 1);
}

bool MotionWin::FileDropEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Returning false leaves a drag with no script file in it to other handlers.
        if (ScriptFiles(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = ScriptFiles(drop->mimeData());
        for (const QString &file : files)
            OpenData(file);
        // The drop is accepted even when it held no script, but only reported as handled when
        // files were opened.
        drop->acceptProposedAction();
        return !files.isEmpty();
    }
    default:
        return false;
    }
}

QString MotionWin::RowText(int row) const
{
    // The shown row's live text is in the editor, and its kept role may be stale.
    if (row == mTargetNum)
        return ScriptText();
    const QListWidgetItem *item = mFlb->item(row);
    return item ? item->data(kKeptRole).toString() : QString();
}

bool MotionWin::RowModified(int row) const
{
    const QListWidgetItem *item = mFlb->item(row);
    return item && RowText(row) != item->data(kSavedRole).toString();
}

bool MotionWin::HasUnsavedWork() const
{
    for (int row = 0; row < mFlb->count(); ++row) {
        if (RowModified(row))
            return true;
    }
    return false;
}

bool MotionWin::MayClose()
{
    // Once agreed, later close requests pass without asking until CancelClose clears the flag.
    if (mCloseAgreed || !HasUnsavedWork()) {
        mCloseAgreed = true;
        return true;
    }
    QStringList scripts;
    for (int row = 0; row < mFlb->count(); ++row) {
        if (RowModified(row))
            scripts << RowDescription(row);
    }
    const QString question = scripts.size() == 1
        ? QStringLiteral("Save the changes to %1 before closing?").arg(scripts.constFirst())
        : QStringLiteral("Save the changes to these motion scripts before closing?\n%1")
              .arg(scripts.join(QLatin1Char('\n')));
    // Saving stops at the first row whose save fails or is cancelled, and rows saved before it
    // stay saved.
    mCloseAgreed = UnsavedWork::AskToSave(this, question, [this] {
        for (int row = 0; row < mFlb->count(); ++row) {
            if (RowModified(row) && !SaveRow(row, RowText(row)))
                return false;
        }
        return true;
    });
    return mCloseAgreed;
}

QString MotionWin::RowDescription(int row) const
{
    const QListWidgetItem *item = mFlb->item(row);
    // The row must exist, because the item is used without a null check.
    const QString file = item->data(kFileRole).toString();
    return file.isEmpty() ? QStringLiteral("the new script \"%1\"").arg(item->text())
                          : QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(file));
}

void MotionWin::CancelClose()
{
    mCloseAgreed = false;
}

void MotionWin::BevelButton1_Action()
{
    MakeNewData();
}

void MotionWin::BevelButton2_Action()
{
    OpenData(QString());
}

void MotionWin::SaveBB_Action()
{
    SaveData();
}
