#pragma once

#include <QString>

class QWidget;

// An application-modal open-file dialog of Qt's own kind (so the caption of
// its action button can be set) that offers existing files of the named file
// type. The chosen file, or an empty text when the user cancels.
QString ChooseFile(QWidget *parent, const QString &title, const QString &fileType,
    const QString &acceptCaption = QString());
