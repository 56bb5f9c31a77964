#pragma once

#include <QString>
#include <QStringList>

// Where a file dialog opens: near what the user works on, else on the card,
// else in the user's Documents folder; never in whatever folder the program
// happened to be started from.
namespace DialogFolder {

// The first of `near` that gives a folder (a folder stands for itself, a file
// for the folder that holds it; only absolute paths count), else `cardRoot`
// when it is a folder, else `documents`.
QString Pick(const QStringList &near, const QString &cardRoot, const QString &documents);

// Pick with the card root last found and the user's Documents folder (its
// home folder when there is no Documents folder).
QString Start(const QStringList &near = {});

// For a save dialog: `fileName` (a bare name) inside Start(near).
QString StartFile(const QStringList &near, const QString &fileName);

} // namespace DialogFolder
