/*
 * Runs one Qt-drawn file dialog, set up either to open an existing file or to accept any name to
 * save to, and returns the first chosen path or an empty text.
 */
#include "cardtools/ChooseFile.h"

#include "common/FileTypes.h"
#include "shell/DialogFolder.h"

#include <QFileDialog>

QString ChooseFile(QWidget *parent, const QString &title, const QString &fileType,
    const QStringList &near, const QString &acceptCaption, ChooseFileMode mode)
{
    QFileDialog dialog(parent, title, DialogFolder::Start(near), FileTypes::Filter(fileType));
    dialog.setObjectName(QStringLiteral("ChooseFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (mode == ChooseFileMode::ExistingOrNew) {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The caller decides about overwriting, so the dialog's own confirmation is switched off.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!acceptCaption.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, acceptCaption);
    // selectedFiles is checked too, so an accepted dialog with nothing chosen still returns empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
