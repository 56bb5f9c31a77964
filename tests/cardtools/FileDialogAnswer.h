#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

// What the answered dialog showed.
struct FileDialogSeen
{
    bool shown = false;
    QString title;
    QString acceptCaption;
    QString directory; // the folder it opened in
    QString nameFilter; // the filter it offered ("LOGFILE (*.LOG *.log)")

    // Whether the filter lists a file of that name, letter case counting as
    // it does in the dialog on Linux.
    bool Lists(const QString &fileName) const
    {
        const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
        const QString inside = patterns.match(nameFilter).captured(1);
        for (const QString &pattern : inside.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QRegularExpression wildcard(
                QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive));
            if (wildcard.match(fileName).hasMatch())
                return true;
        }
        return false;
    }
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
        seen->nameFilter = dialog->selectedNameFilter();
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
