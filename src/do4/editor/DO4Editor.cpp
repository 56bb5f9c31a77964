#include "do4/editor/DO4Editor.h"

#include "common/CardText.h"
#include "do4/model/CardRoot.h"
#include "shell/MenuBar1.h"
#include "shell/WindowMenuItem.h"

#include <QCloseEvent>
#include <QPlainTextEdit>

DO4Editor::DO4Editor()
{
    setObjectName(QStringLiteral("DO4Editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("DO4Editor"));
    resize(950, 620);
    BuildControls();
    MenuBar1::Get()->InstallOn(this);
    AddMenuHandlers();
}

void DO4Editor::BuildControls()
{
    TextEF = new QPlainTextEdit(this);
    TextEF->setObjectName(QStringLiteral("TextEF"));
    TextEF->setReadOnly(true);
    TextEF->setLineWrapMode(QPlainTextEdit::NoWrap);
    setCentralWidget(TextEF);
}

void DO4Editor::AddMenuHandlers()
{
    MenuBar1::Get()->AddMenuHandler(this, QStringLiteral("FileClose"), [this] {
        close();
        return true;
    });
}

void DO4Editor::ShowData(const QString &f, const QByteArray &text)
{
    mFile = f;
    mDataSJIS = text;
    mDataUTF = CardText::Decode(text);
    TextEF->setPlainText(mDataUTF);
    setWindowTitle(
        f.isEmpty() ? QStringLiteral("Untitled.DO4") : RelativePath(f, FindHartFolder(f)));
    show();
}

void DO4Editor::closeEvent(QCloseEvent *event)
{
    event->accept();
    Event_Close();
}

void DO4Editor::Event_Close()
{
    RemoveWindowMenuItem(this);
}
