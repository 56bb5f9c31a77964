#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// An application-modal open-file dialog of Qt's own kind (so the caption of
// its action button can be set) that offers existing files of the named file
// type, starting near the files `near` (DialogFolder). The chosen file, or an
// empty text when the user cancels.
QString ChooseFile(QWidget *parent, const QString &title, const QString &fileType,
    const QStringList &near, const QString &acceptCaption = QString());
