#pragma once

#include <QString>

class FileStamp;
class QWidget;

// The question a window asks before its save would replace work that another
// program, or another start of this one, saved into the file meanwhile, or
// would write into another file than the one it read, or make anew a file
// moved or deleted since it read it.
namespace ChangedFileQuestion {

// Before a save replaces `path`: when that file changed on disk since
// `stamp` was taken, or the name now leads to another file, asks whether to replace it anyway;
// when the stamped file was moved or deleted since, whether to make it anew (Save, Cancel; Cancel
// is the default). True when the save may go on; a file that did not change, or a new name,
// asks nothing.
bool MaySave(QWidget *parent, const FileStamp &stamp, const QString &path);

} // namespace ChangedFileQuestion
