#include "app/DO4Documents.h"

#include "app/ToolWindows.h"
#include "shell/WindowMenuItem.h"
#include "common/Common.h"
#include "common/FileTypes.h"
#include "do4/editor/DO4Editor.h"
#include "do4/model/CardRoot.h"
#include "do4/model/NewDocTemplate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// A DO4 program is a few hundred kilobytes at most; anything far larger is not
// one, and reading it whole would only stall the program.
constexpr qint64 kMaxDO4FileBytes = 16 * 1024 * 1024;
} // namespace

bool IsDO4Name(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".DO4"), Qt::CaseInsensitive);
}

DO4Editor *OpenDO4Window(const QString &path)
{
    const QString identity = DocumentIdentity(path);
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        auto *editor = qobject_cast<DO4Editor *>(entry->Window());
        if (editor && !editor->mFile.isEmpty() && DocumentIdentity(editor->mFile) == identity)
            return editor;
    }
    return nullptr;
}

void OpenDO4File(const QString &path)
{
    QString file = path;
    if (file.isEmpty()) {
        file = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
            FileTypes::Filter(QStringLiteral("DO4FILE")));
        if (file.isEmpty())
            return;
    }
    file = QFileInfo(file).absoluteFilePath();
    // Leaves the card of this file in HartFolder, for the tools that work on the card.
    FindHartFolder(file);
    if (DO4Editor *open = OpenDO4Window(file)) {
        ToolWindows::Show(open);
        return;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    if (in.size() > kMaxDO4FileBytes) {
        QMessageBox::warning(QApplication::activeWindow(), QString(),
            QStringLiteral("%1\nis too large for a DO4 program.")
                .arg(QDir::toNativeSeparators(file)));
        return;
    }
    const QByteArray text = in.readAll();
    in.close();
    auto *editor = new DO4Editor;
    editor->ShowData(file, text);
    AddWindowMenuItem(editor);
}

DO4Editor *NewDO4File()
{
    auto *editor = new DO4Editor;
    editor->ShowData(QString(), NewDocumentText());
    Common::Globals &g = Common::G();
    g.UntitledCount += 1;
    editor->setWindowTitle(
        QStringLiteral("Untitled %1.DO4").arg(g.UntitledCount, 3, 10, QLatin1Char('0')));
    AddWindowMenuItem(editor);
    return editor;
}
