#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The one File, Edit and Window menu set of the application. Every top-level
// window shows these same QMenu/QAction objects in a QMenuBar of its own, so a
// change (an entry, an enabled state) shows everywhere. A command goes to the
// active window's handler first, then to the application's.
//
// A window uses it like this:
//   MenuBar1::Get()->InstallOn(this);                       // its own bar
//   MenuBar1::Get()->AddMenuHandler(this, "FileClose", [this] { close(); return true; });
//   MenuBar1::Get()->SetEnableMenuItems(this, [this] { ... setEnabled on items ... });
//   MenuBar1::Get()->Refresh();                             // after a state change
class MenuBar1 : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<bool()>;
    using Enabler = std::function<void()>;

    static MenuBar1 *Get();
    // Drops the shared menus; called once the event loop has ended.
    static void Release();

    // Gives `window` a QMenuBar showing the shared menus. A QMainWindow takes it
    // as its menu bar, a widget with a layout as the layout's menu bar; other
    // widgets place the returned bar themselves.
    QMenuBar *InstallOn(QWidget *window);

    // `window` null registers an application handler (App's). A handler returns
    // true when it has handled the command.
    void AddMenuHandler(QWidget *window, const QString &itemName, Handler handler);
    // The window's (or, with null, the application's) menu-enabling event.
    void SetEnableMenuItems(QWidget *window, Enabler enabler);

    // Recomputes every item's enabled state: an item is enabled when the active
    // window or the application handles it; then the active window's and the
    // application's enabling events adjust it. Quit is always enabled.
    void Refresh();
    // The same, once, after the current event.
    void RefreshSoon();

    // Runs the command of the item named `itemName` as if it had been chosen.
    bool Dispatch(const QString &itemName);

    QAction *Item(const QString &name) const;
    QMenu *Menu(const QString &name) const;
    QList<QMenu *> Menus() const { return mMenus; }

    QMenu *FileMenu() const { return Menu(QStringLiteral("FileMenu")); }
    QMenu *EditMenu() const { return Menu(QStringLiteral("EditMenu")); }
    QMenu *WindowMenu() const { return Menu(QStringLiteral("WindowMenu")); }
    QAction *WinSepDO4Item() const { return Item(QStringLiteral("WinSepDO4Item")); }
    QAction *WinToolItem() const { return Item(QStringLiteral("WinToolItem")); }
    QAction *WinServoItem() const { return Item(QStringLiteral("WinServoItem")); }
    QAction *WinPoseItem() const { return Item(QStringLiteral("WinPoseItem")); }
    QAction *WinMotionItem() const { return Item(QStringLiteral("WinMotionItem")); }
    QAction *WinRoruCharItem() const { return Item(QStringLiteral("WinRoruCharItem")); }
    QAction *WinStartUpItem() const { return Item(QStringLiteral("WinStartUpItem")); }
    QAction *WinRecWrdItem() const { return Item(QStringLiteral("WinRecWrdItem")); }
    QAction *WinMemMapItem() const { return Item(QStringLiteral("WinMemMapItem")); }
    QAction *EditCopy() const { return Item(QStringLiteral("EditCopy")); }
    QAction *EditPaste() const { return Item(QStringLiteral("EditPaste")); }
    QAction *FileClose() const { return Item(QStringLiteral("FileClose")); }

signals:
    // File > Quit (or its shortcut) was chosen; the application decides.
    void QuitChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MenuBar1();
    ~MenuBar1() override;

    void Untitled0();
    void Untitled1();
    void Untitled2();
    QMenu *AddMenu(const QString &name, const QString &text);
    QAction *AddItem(QMenu *menu, const QString &name, const QString &text);
    void AddSeparator(QMenu *menu, const QString &name);
    bool HasHandler(QWidget *window, const QString &itemName) const;
    void Forget(QObject *window);
    void Triggered(QAction *action);

    QList<QMenu *> mMenus;
    QHash<QString, QAction *> mItems;
    // Keyed by window; the null key holds the application's.
    QHash<QObject *, QHash<QString, Handler>> mHandlers;
    QHash<QObject *, Enabler> mEnablers;
    bool mRefreshPending = false;
};
