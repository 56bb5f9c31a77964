#pragma once

#include <QAction>
#include <QPointer>
#include <QWidget>


// The Window-menu entry of one open DO4 document window; its text follows the
// window's title.
class WindowMenuItem : public QAction
{
    Q_OBJECT
public:
    WindowMenuItem(QWidget *w, QObject *parent);

    // Brings the window to the front; false, so the menu command goes on as usual.
    bool Event_Action();
    // Identity, not title.
    bool IsWindow(const QWidget *w) const;
    QWidget *Window() const { return mWindow; }

    // A window title as a menu text: "&" shown as itself, no modified marker.
    static QString EntryText(const QString &title);
    // A window title as compared: without Qt's modified marker.
    static QString PlainTitle(const QString &title);

private:
    QPointer<QWidget> mWindow;
};

// The run of entries after the separator tagged "DO4FileMenu", in menu order.
QList<WindowMenuItem *> WindowMenuEntries();
// Appends an entry for the document window `w` at the end of the Window menu.
void AddWindowMenuItem(QWidget *w);
// Shows the first listed window whose current title equals `title`, ignoring
// letter case; false when there is none.
bool ShowOpenDO4Window(const QString &title);
// Removes the entry of `w`, then closes `w`; nothing at all when `w` has none.
void RemoveWindowMenuItem(QWidget *w);
