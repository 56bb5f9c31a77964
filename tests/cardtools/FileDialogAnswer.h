#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <memory>

// What the answered dialog showed.
struct FileDialogSeen
{
    bool shown = false;
    QString title;
    QString acceptCaption;
    QString directory; // the folder it opened in
};

// Answers the next modal file dialog once it is up: chooses `path`, or
// cancels when `path` is empty.
inline std::shared_ptr<FileDialogSeen> AnswerFileDialog(const QString &path)
{
    auto seen = std::make_shared<FileDialogSeen>();
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path, seen] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->acceptCaption = dialog->labelText(QFileDialog::Accept);
        seen->directory = dialog->directory().absolutePath();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog checks the chosen file
    });
    poll->start();
    return seen;
}
