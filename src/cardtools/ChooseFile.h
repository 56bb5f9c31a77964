#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Whether the dialog takes only a file that exists, or also a new name typed
// for a file that a save then makes.
enum class ChooseFileMode { Existing, ExistingOrNew };

// An application-modal file dialog of Qt's own kind (so the caption of its
// action button can be set) that offers files of the named file type,
// starting near the files `near` (DialogFolder). It asks nothing about an
// existing file: the caller decides what may become of it. The chosen file,
// or an empty text when the user cancels.
QString ChooseFile(QWidget *parent, const QString &title, const QString &fileType,
    const QStringList &near, const QString &acceptCaption = QString(),
    ChooseFileMode mode = ChooseFileMode::Existing);
