/*
 * Frames a card tool window: it sets the name, remembered screen place, delete-on-close, title and
 * window buttons. It then adds a zero-margin layout holding one content widget and installs the
 * shared menu bar. Finally it sizes the window so the content area gets the requested size, and
 * hands that area back for the controls.
 */
#include "cardtools/ToolFrame.h"

#include "shell/MenuBar1.h"
#include "shell/ScreenPlace.h"

#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

namespace ToolFrame {

QWidget *Build(QWidget *window, const QString &name, const QString &title, QSize content)
{
    window->setObjectName(name);
    ScreenPlace::Keep(window);
    // Closing deletes the window, so a QPointer slot passed to Shown turns null and the next call
    // makes a new window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowMaximizeButtonHint);
    window->setMinimumSize(64, 64);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *area = new QWidget(window);
    area->setObjectName(QStringLiteral("mContent"));
    layout->addWidget(area);
    // The resize below reads the layout's menu bar height, so the bar must be installed first.
    MenuBar1::Get()->InstallOn(window);
    // The content area opens at its own size; the menu bar comes on top.
    window->resize(content.width(), content.height() + layout->menuBar()->sizeHint().height());
    return area;
}

} // namespace ToolFrame
