/*
 * Builds one set of File, Edit and Window menus as a singleton created on first use, and shares it
 * across windows. Each named item is kept in mItems. Choosing an item calls Dispatch, which tries
 * the active window's handler table and then the null-keyed application table. Refresh recomputes
 * enabled states and RefreshSoon defers it, several requests giving one pass. Refreshes follow
 * handler and enabler changes, focus changes, each menu about to show, and window show, hide,
 * close and activation events seen through an application-wide event filter. A window is dropped
 * from both tables when it is destroyed.
 */
#include "shell/MenuBar1.h"

#include "common/Localize.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

namespace {
// Set by the first Get and deleted by Release, which leaves it null, so a later Get builds a fresh
// set.
MenuBar1 *gMenuBar = nullptr;
const QString kQuitName = QStringLiteral("FileQuit");

// The platform's keys for a standard command, or Ctrl plus the letter where the
// platform's scheme has none (some schemes lack Quit).
QList<QKeySequence> Keys(QKeySequence::StandardKey key, const char *fallback)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    // keyBindings may give several keys for one command; the fallback is used only when it gives
    // none.
    if (keys.isEmpty())
        keys << QKeySequence(QLatin1String(fallback));
    return keys;
}
} // namespace

MenuBar1 *MenuBar1::Get()
{
    if (!gMenuBar)
        gMenuBar = new MenuBar1;
    return gMenuBar;
}

void MenuBar1::Release()
{
    delete gMenuBar;
    gMenuBar = nullptr;
}

MenuBar1::MenuBar1()
{
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
    Untitled1();
    Untitled2();
    // Without an application object, neither the filter nor the focus connection is made.
    // Refreshes then come only from registrations, installing a bar, explicit calls and menus
    // about to show.
    if (qApp) {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &MenuBar1::RefreshSoon);
    }
}

MenuBar1::~MenuBar1()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // The menus are top-level popups owned by nobody else; the window bars that
    // show them drop their actions as the menus go.
    qDeleteAll(mMenus);
}

QMenu *MenuBar1::AddMenu(const QString &name, const QString &text)
{
    // No parent: the menus are owned through mMenus and deleted in the destructor, which lets
    // every window's bar show the same QMenu.
    auto *menu = new QMenu(text);
    menu->setObjectName(name);
    // The menu's action gets the same name, so its entry in a bar can be found by name too.
    menu->menuAction()->setObjectName(name);
    connect(menu, &QMenu::aboutToShow, this, &MenuBar1::Refresh);
    mMenus.append(menu);
    return menu;
}

QAction *MenuBar1::AddItem(QMenu *menu, const QString &name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    // Names must differ. A repeated name would replace the earlier action in mItems, and that
    // action would then be neither refreshed nor found by Item.
    mItems.insert(name, action);
    // The name is captured, not the action, so each choice looks the handler up afresh in the
    // current tables.
    connect(action, &QAction::triggered, this, [this, name] { Dispatch(name); });
    return action;
}

void MenuBar1::AddSeparator(QMenu *menu, const QString &name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(name);
    mItems.insert(name, separator);
}

void MenuBar1::Untitled0()
{
    QMenu *m = AddMenu(QStringLiteral("FileMenu"), Localize::kFile());
    AddItem(m, QStringLiteral("FileNew"), Localize::kNew())
        ->setShortcuts(Keys(QKeySequence::New, "Ctrl+N"));
    AddItem(m, QStringLiteral("FileOpen"), Localize::kOpenP())
        ->setShortcuts(Keys(QKeySequence::Open, "Ctrl+O"));
    AddItem(m, QStringLiteral("FileClose"), Localize::kClose())
        ->setShortcuts(Keys(QKeySequence::Close, "Ctrl+W"));
    AddItem(m, QStringLiteral("FileRevert"), Localize::kRevert());
    AddSeparator(m, QStringLiteral("UntitledSeparator0"));
    AddItem(m, QStringLiteral("FileSave"), Localize::kSave())
        ->setShortcuts(Keys(QKeySequence::Save, "Ctrl+S"));
    AddItem(m, QStringLiteral("FileSaveAs"), Localize::kSaveAsP());
    AddSeparator(m, QStringLiteral("UntitledSeparator1"));
    AddItem(m, QStringLiteral("FileExportAsTest"), Localize::kTestSDMotionP());
    AddSeparator(m, QStringLiteral("UntitledSeparator"));
    // Its text and what quitting does come from the application object.
    QAction *quit = m->addAction(QString());
    quit->setObjectName(kQuitName);
    quit->setShortcuts(Keys(QKeySequence::Quit, "Ctrl+Q"));
    // QuitRole lets the platform place the item where it keeps Quit, such as the application menu
    // on macOS.
    quit->setMenuRole(QAction::QuitRole);
    // Kept in mItems so Item finds it and Refresh sees it; Refresh always enables it.
    mItems.insert(kQuitName, quit);
    connect(quit, &QAction::triggered, this, &MenuBar1::QuitChosen);
}

void MenuBar1::Untitled1()
{
    QMenu *m = AddMenu(QStringLiteral("EditMenu"), Localize::kEdit());
    AddItem(m, QStringLiteral("EditUndo"), Localize::kUndo())
        ->setShortcuts(Keys(QKeySequence::Undo, "Ctrl+Z"));
    AddSeparator(m, QStringLiteral("UntitledMenu1"));
    AddItem(m, QStringLiteral("EditCut"), Localize::kCut())
        ->setShortcuts(Keys(QKeySequence::Cut, "Ctrl+X"));
    AddItem(m, QStringLiteral("EditCopy"), Localize::kCopy())
        ->setShortcuts(Keys(QKeySequence::Copy, "Ctrl+C"));
    AddItem(m, QStringLiteral("EditPaste"), Localize::kPaste())
        ->setShortcuts(Keys(QKeySequence::Paste, "Ctrl+V"));
    // Pasting with Alt held overwrites the selected block; the desktop takes
    // Alt with a click for itself, so the same paste has its own item and keys.
    AddItem(m, QStringLiteral("EditPasteOver"), Localize::kPasteOver())
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+V")),
            QKeySequence(QStringLiteral("Ctrl+Alt+V"))});
    AddItem(m, QStringLiteral("EditClear"), Localize::kClear());
    AddSeparator(m, QStringLiteral("UntitledMenu0"));
    AddItem(m, QStringLiteral("EditSelectAll"), Localize::kSelectAll())
        ->setShortcuts(Keys(QKeySequence::SelectAll, "Ctrl+A"));
}

void MenuBar1::Untitled2()
{
    QMenu *m = AddMenu(QStringLiteral("WindowMenu"), Localize::kWindow());
    AddItem(m, QStringLiteral("WinToolItem"), Localize::kTool());
    AddSeparator(m, QStringLiteral("WinSep0Item"));
    AddItem(m, QStringLiteral("WinServoItem"), Localize::kServoTester());
    AddSeparator(m, QStringLiteral("WinSep1Item"));
    AddItem(m, QStringLiteral("WinPoseItem"), Localize::kPose());
    AddItem(m, QStringLiteral("WinMotionItem"), Localize::kMotion());
    AddSeparator(m, QStringLiteral("WinSep2Item"));
    AddItem(m, QStringLiteral("WinRoruCharItem"), Localize::kRoruChar());
    AddItem(m, QStringLiteral("WinStartUpItem"), Localize::kStartUpSetting());
    AddItem(m, QStringLiteral("WinRecWrdItem"), Localize::kRecWrdPlayer());
    AddItem(m, QStringLiteral("WinMemMapItem"), Localize::kMemoryMap());
    AddSeparator(m, QStringLiteral("WinSepDO4Item"));
}

QMenuBar *MenuBar1::InstallOn(QWidget *window)
{
    // Each window gets a bar of its own, parented to it and deleted with it; only the menus in it
    // are shared.
    auto *bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    for (QMenu *menu : std::as_const(mMenus))
        bar->addMenu(menu);
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window))
        mainWindow->setMenuBar(bar);
    else if (window->layout())
        window->layout()->setMenuBar(bar);
    RefreshSoon();
    return bar;
}

void MenuBar1::AddMenuHandler(QWidget *window, const QString &itemName, Handler handler)
{
    // Connects destroyed only the first time a window appears in either table, so Forget is
    // connected once per window. The null key, the application, gets no connection.
    if (window && !mHandlers.contains(window) && !mEnablers.contains(window))
        connect(window, &QObject::destroyed, this, &MenuBar1::Forget);
    // A second handler for the same window and item replaces the first.
    mHandlers[window].insert(itemName, std::move(handler));
    RefreshSoon();
}

void MenuBar1::SetEnableMenuItems(QWidget *window, Enabler enabler)
{
    if (window && !mHandlers.contains(window) && !mEnablers.contains(window))
        connect(window, &QObject::destroyed, this, &MenuBar1::Forget);
    mEnablers.insert(window, std::move(enabler));
    RefreshSoon();
}

void MenuBar1::Forget(QObject *window)
{
    // Keyed by QObject pointer because destroyed hands over a QObject. Removal goes by pointer
    // value alone.
    mHandlers.remove(window);
    mEnablers.remove(window);
    RefreshSoon();
}

bool MenuBar1::HasHandler(QWidget *window, const QString &itemName) const
{
    const auto it = mHandlers.constFind(window);
    // A stored handler that is empty counts as no handler.
    return it != mHandlers.constEnd() && static_cast<bool>(it->value(itemName));
}

void MenuBar1::Refresh()
{
    QWidget *front = QApplication::activeWindow();
    for (auto it = mItems.constBegin(); it != mItems.constEnd(); ++it) {
        if (it.value()->isSeparator())
            continue;
        // Example: the active window handles FileSave and the application handles FileNew. Both
        // are enabled, and FileOpen is disabled unless an enabler turns it on afterwards.
        const bool handled = it.key() == kQuitName || (front && HasHandler(front, it.key()))
            || HasHandler(nullptr, it.key());
        it.value()->setEnabled(handled);
    }
    // The window's enabler runs before the application's, so the application's has the last word
    // on any item both set.
    if (front) {
        const auto own = mEnablers.constFind(front);
        if (own != mEnablers.constEnd() && *own)
            (*own)();
    }
    const auto app = mEnablers.constFind(nullptr);
    if (app != mEnablers.constEnd() && *app)
        (*app)();
}

void MenuBar1::RefreshSoon()
{
    if (mRefreshPending)
        return;
    mRefreshPending = true;
    // The object is the timer's context, so the call is dropped if the object goes first. The flag
    // is cleared before Refresh, so a request made during the refresh is scheduled again.
    QTimer::singleShot(0, this, [this] {
        mRefreshPending = false;
        Refresh();
    });
}

bool MenuBar1::Dispatch(const QString &itemName)
{
    QWidget *front = QApplication::activeWindow();
    // Copies: a handler may close its window, which drops its table.
    if (front && HasHandler(front, itemName)) {
        const Handler handler = mHandlers.value(front).value(itemName);
        // A handler that returns false lets the command fall through to the application's handler.
        if (handler && handler())
            return true;
    }
    if (HasHandler(nullptr, itemName)) {
        const Handler handler = mHandlers.value(nullptr).value(itemName);
        if (handler && handler())
            return true;
    }
    // False when neither the active window nor the application handled the command.
    return false;
}

QAction *MenuBar1::Item(const QString &name) const
{
    return mItems.value(name);
}

QMenu *MenuBar1::Menu(const QString &name) const
{
    // Linear search by object name; null for an unknown name.
    for (QMenu *menu : mMenus) {
        if (menu->objectName() == name)
            return menu;
    }
    return nullptr;
}

bool MenuBar1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // Only top-level windows count; the same events on child widgets post no refresh.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            RefreshSoon();
        break;
    default:
        break;
    }
    // Events are only watched, never consumed.
    return QObject::eventFilter(watched, event);
}
