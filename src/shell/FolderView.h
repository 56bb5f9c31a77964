#pragma once

#include <QString>

class QWidget;

namespace FolderView {

// Shows `folder` in the desktop's file manager. When none can be started the
// window `parent` says so and offers the path: selectable, and copied to the
// clipboard by a button. False in that case.
bool Show(QWidget *parent, const QString &folder);

} // namespace FolderView
