/*
 * Asks only when the stamp reports a change; the warning box takes the parent's title, is sized by
 * MessageText::Fit and defaults to Cancel, so only a chosen Save lets the save go on.
 */
#include "shell/ChangedFileQuestion.h"

#include "common/FileStamp.h"
#include "shell/MessageText.h"

#include <QMessageBox>

namespace ChangedFileQuestion {

bool MaySave(QWidget *parent, const FileStamp &stamp, const QString &path)
{
    if (!stamp.ChangedOnDisk(path))
        return true;
    QMessageBox box(QMessageBox::Warning, parent ? parent->windowTitle() : QString(),
        stamp.Question(path), QMessageBox::Save | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("ChangedOnDiskQuestion"));
    MessageText::Fit(&box);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

} // namespace ChangedFileQuestion
