/*
 * Shows a folder in the desktop's file manager through QDesktopServices. When that cannot be
 * started, it falls back to a message box that shows the folder's path. The path can be selected
 * with the mouse, copied with a button, and copied whole with Ctrl+C through MessageText::Fit.
 */
#include "shell/FolderView.h"
#include "shell/MessageText.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

namespace FolderView {

bool Show(QWidget *parent, const QString &folder)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return true;
    // Native separators, so the path shown and copied is in the platform's own form, with
    // backslashes on Windows.
    const QString path = QDir::toNativeSeparators(folder);
    auto *box = new QMessageBox(QMessageBox::Information,
        parent ? parent->windowTitle() : QString(),
        QStringLiteral("No file manager could be started to show the folder. Its path is:\n\n%1")
            .arg(path),
        QMessageBox::Close, parent);
    box->setObjectName(QStringLiteral("FolderPathMessage"));
    MessageText::Fit(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton *copy = box->addButton(QStringLiteral("Copy Path"), QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("CopyPathPB"));
    // The box would close on any button; copying leaves it open.
    QObject::disconnect(copy, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(copy, &QAbstractButton::clicked, box,
        [path] { QGuiApplication::clipboard()->setText(path); });
    // open() returns at once, so Show returns false before the user has read the box.
    // WA_DeleteOnClose frees the box when it closes.
    box->open();
    return false;
}

} // namespace FolderView
