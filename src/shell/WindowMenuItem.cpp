#include "shell/WindowMenuItem.h"

#include "shell/MenuBar1.h"
#include "shell/WindowFront.h"

#include <QMenu>
#include <QWidget>

namespace {
const QString kDO4FileMenuTag = QStringLiteral("DO4FileMenu");
}

WindowMenuItem::WindowMenuItem(QWidget *w, QObject *parent)
    : QAction(parent)
    , mWindow(w)
{
    connect(this, &QAction::triggered, this, &WindowMenuItem::Event_Action);
    if (w) {
        connect(w, &QWidget::windowTitleChanged, this,
            [this](const QString &title) { setText(EntryText(title)); });
        // A window that goes without its close event (deleted directly) takes
        // its entry with it.
        connect(w, &QObject::destroyed, this, [this] {
            if (auto *menu = qobject_cast<QMenu *>(this->parent()))
                menu->removeAction(this);
            deleteLater();
        });
    }
}

bool WindowMenuItem::Event_Action()
{
    WindowFront::Show(mWindow);
    return false;
}

bool WindowMenuItem::IsWindow(const QWidget *w) const
{
    return w && mWindow == w;
}

QString WindowMenuItem::PlainTitle(const QString &title)
{
    QString plain = title;
    plain.remove(QStringLiteral("[*]"));
    return plain;
}

QString WindowMenuItem::EntryText(const QString &title)
{
    QString text = PlainTitle(title);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

QList<WindowMenuItem *> WindowMenuEntries()
{
    QList<WindowMenuItem *> entries;
    const QMenu *menu = MenuBar1::Get()->WindowMenu();
    if (!menu)
        return entries;
    const QList<QAction *> actions = menu->actions();
    const qsizetype n = actions.size();
    qsizetype start = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (actions[i]->data().toString().compare(kDO4FileMenuTag, Qt::CaseInsensitive) == 0) {
            start = i + 1;
            break;
        }
    }
    if (start < 0) {
        // Before the tag is set, the document list still starts after its separator.
        start = actions.indexOf(MenuBar1::Get()->WinSepDO4Item()) + 1;
        if (start <= 0)
            return entries;
    }
    for (qsizetype i = start; i < n; ++i) {
        if (auto *entry = qobject_cast<WindowMenuItem *>(actions[i]))
            entries.append(entry);
    }
    return entries;
}

void AddWindowMenuItem(QWidget *w)
{
    QMenu *menu = MenuBar1::Get()->WindowMenu();
    auto *entry = new WindowMenuItem(w, menu);
    entry->setText(WindowMenuItem::EntryText(w->windowTitle()));
    menu->addAction(entry);
}

bool ShowOpenDO4Window(const QString &title)
{
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        QWidget *w = entry->Window();
        if (w
            && WindowMenuItem::PlainTitle(w->windowTitle()).compare(title, Qt::CaseInsensitive)
                == 0) {
            WindowFront::Show(w);
            return true;
        }
    }
    return false;
}

void RemoveWindowMenuItem(QWidget *w)
{
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        if (entry->IsWindow(w)) {
            MenuBar1::Get()->WindowMenu()->removeAction(entry);
            entry->deleteLater();
            w->close();
            return;
        }
    }
}
