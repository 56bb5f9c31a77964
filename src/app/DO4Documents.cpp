#include "app/DO4Documents.h"

#include "app/ToolWindows.h"
#include "common/Common.h"
#include "common/FileTypes.h"
#include "do4/editor/DO4Editor.h"
#include "do4/model/CardPath.h"
#include "do4/model/CardRoot.h"
#include "do4/model/Do4Document.h"
#include "do4/model/NewDocTemplate.h"
#include "shell/BusyCursor.h"
#include "shell/DialogFolder.h"
#include "shell/MessageText.h"
#include "shell/WindowFront.h"
#include "shell/WindowMenuItem.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace {

// A Call, Read or Write block of the editor opens the file it names here.
void Listen(DO4Editor *editor)
{
    QObject::connect(editor, &DO4Editor::OpenFileRequested, editor,
        [](const QString &path) { OpenDO4File(path); });
}

// What tells the document apart from another of the same title: its card, or
// the folder of a file on no card.
WindowMenuItem::Place PlaceOf(DO4Editor *editor)
{
    return [editor = QPointer<DO4Editor>(editor)] {
        if (!editor || editor->File().isEmpty())
            return QString();
        const QString root = CardPath::FindCardRoot(editor->File());
        return root.isEmpty() ? QFileInfo(editor->File()).absolutePath() : root;
    };
}

// The document the user works on: the editor in front, else the one opened last.
QString CurrentDocumentFile()
{
    if (auto *front = qobject_cast<DO4Editor *>(QApplication::activeWindow());
        front && !front->File().isEmpty())
        return front->File();
    const QList<WindowMenuItem *> entries = WindowMenuEntries();
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        auto *editor = qobject_cast<DO4Editor *>((*entry)->Window());
        if (editor && !editor->File().isEmpty())
            return editor->File();
    }
    return {};
}

} // namespace

bool IsDO4Name(const QString &fileName)
{
    return Do4Document::IsProgramName(fileName);
}

DO4Editor *OpenDO4Window(const QString &path)
{
    const QString identity = DocumentIdentity(path);
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        auto *editor = qobject_cast<DO4Editor *>(entry->Window());
        if (editor && !editor->File().isEmpty() && DocumentIdentity(editor->File()) == identity)
            return editor;
    }
    return nullptr;
}

void OpenDO4File(const QString &path)
{
    QString file = path;
    if (file.isEmpty()) {
        file = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(),
            DialogFolder::Start({CurrentDocumentFile()}),
            FileTypes::Filter(QStringLiteral("DO4FILE")));
        if (file.isEmpty())
            return;
    }
    file = QFileInfo(file).absoluteFilePath();
    // Leaves the card of this file in HartFolder, for the tools that work on the card.
    FindHartFolder(file);
    if (DO4Editor *open = OpenDO4Window(file)) {
        WindowFront::Show(open);
        return;
    }
    BusyCursor busy;
    const Do4ReadResult read = Do4Document::ReadFile(file);
    if (!read.ok()) {
        busy.Release();
        // A file that cannot be opened at all opens nothing, without a word;
        // one that is no program file (a FIFO, a device, far too large) is named.
        if (read.opened)
            MessageText::Warn(QApplication::activeWindow(), QString(), read.error);
        return;
    }
    auto *editor = new DO4Editor;
    Listen(editor);
    editor->ShowData(file, read.bytes);
    AddWindowMenuItem(editor, PlaceOf(editor));
}

DO4Editor *NewDO4File()
{
    auto *editor = new DO4Editor;
    Listen(editor);
    editor->ShowData(QString(), NewDocumentText());
    Common::Globals &g = Common::G();
    g.UntitledCount += 1;
    editor->setWindowTitle(
        QStringLiteral("Untitled %1.DO4").arg(g.UntitledCount, 3, 10, QLatin1Char('0')));
    AddWindowMenuItem(editor, PlaceOf(editor));
    return editor;
}
