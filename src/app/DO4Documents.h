#pragma once

#include <QString>

class DO4Editor;

// Whether a file name ends in ".DO4", in any letter case.
bool IsDO4Name(const QString &fileName);

// Opens the DO4 file at `path` in a new editor window, or brings the window of
// that document to the front when it is open already. An empty path first
// asks the user for a file.
void OpenDO4File(const QString &path = QString());

// Opens a new, untitled document made from the built-in template.
DO4Editor *NewDO4File();

// The open editor window of the file at `path`; documents are the same when
// their canonical paths are.
DO4Editor *OpenDO4Window(const QString &path);
