/*
 * Keeps one Window-menu action per open document window and keeps the titles of same-named
 * documents distinct. Each WindowMenuItem holds a weak pointer to its window, the title the window
 * gave itself and the title last shown. WindowMenuEntries finds the entries after the DO4
 * separator, and TellApart recomputes every shown title through ApartTitles and writes it to both
 * window and menu text. Adding, removing or destroying a window, and a new title from it, each run
 * TellApart.
 */
#include "shell/WindowMenuItem.h"

#include "shell/MenuBar1.h"
#include "shell/WindowFront.h"

#include <QDir>
#include <QMenu>
#include <QWidget>

#include <utility>

namespace {
const QString kDO4FileMenuTag = QStringLiteral("DO4FileMenu");

QStringList PathParts(const QString &place)
{
    // Separators become '/' before splitting and empty parts are dropped, so "/a//b/" gives [a, b]
    // and an empty place gives no parts.
    return QDir::fromNativeSeparators(place).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString LastParts(const QStringList &parts, qsizetype count)
{
    // Example: [home, cards, walk] with count 2 gives "cards/walk" in native separators; a count
    // past the size gives the whole path.
    return QDir::toNativeSeparators(
        parts.mid(qMax<qsizetype>(0, parts.size() - count)).join(QLatin1Char('/')));
}

// The shortest end of the path `parts` that none of `others` ends in; empty
// when every end is shared.
QString ApartEnd(const QStringList &parts, const QList<QStringList> &others)
{
    // Tries one more trailing part each round; with no parts the loop never runs and the result is
    // empty.
    for (qsizetype count = 1; count <= parts.size(); ++count) {
        const QString end = LastParts(parts, count);
        bool shared = false;
        for (const QStringList &other : others)
            shared = shared || LastParts(other, count) == end;
        if (!shared)
            return end;
    }
    return {};
}

} // namespace

WindowMenuItem::WindowMenuItem(QWidget *w, QObject *parent, Place place)
    : QAction(parent)
    , mWindow(w)
    , mPlace(std::move(place))
{
    connect(this, &QAction::triggered, this, &WindowMenuItem::Event_Action);
    if (w) {
        mDocumentTitle = w->windowTitle();
        // Shown and document titles start equal, so an echo of the same title is ignored in
        // TitleChanged.
        mShownTitle = mDocumentTitle;
        connect(w, &QWidget::windowTitleChanged, this, &WindowMenuItem::TitleChanged);
        // A window that goes without its close event (deleted directly) takes
        // its entry with it.
        connect(w, &QObject::destroyed, this, [this] {
            // The entry leaves the menu before TellApart, so the recount no longer lists it.
            if (auto *menu = qobject_cast<QMenu *>(this->parent()))
                menu->removeAction(this);
            deleteLater();
            TellApart();
        });
    }
}

void WindowMenuItem::TitleChanged(const QString &title)
{
    // The titles this entry gives its window are not the document's own.
    if (title == mShownTitle)
        return;
    mDocumentTitle = title;
    mShownTitle = title;
    // The raw title is set first; TellApart then replaces it where the title is shared.
    setText(EntryText(title));
    TellApart();
}

bool WindowMenuItem::Event_Action()
{
    WindowFront::Show(mWindow);
    return false;
}

bool WindowMenuItem::IsWindow(const QWidget *w) const
{
    // The null check keeps a null w from matching an entry whose window is already gone.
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
    // Doubled so the menu shows a literal & instead of taking it as a shortcut mark.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

QStringList WindowMenuItem::ApartTitles(const QStringList &titles, const QStringList &places)
{
    QStringList shown = titles;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString title = PlainTitle(titles[i]);
        QList<QStringList> others;
        // Counts same-titled documents before i, from 1: the third "Walk" in the list gets 3 when
        // folders cannot tell it apart.
        qsizetype number = 1;
        bool shared = false;
        for (qsizetype j = 0; j < titles.size(); ++j) {
            if (j == i || PlainTitle(titles[j]) != title)
                continue;
            shared = true;
            if (j < i)
                ++number;
            // A missing place counts as an empty path.
            others << PathParts(j < places.size() ? places[j] : QString());
        }
        if (!shared)
            continue;
        QString apart = ApartEnd(PathParts(i < places.size() ? places[i] : QString()), others);
        if (apart.isEmpty())
            apart = QString::number(number);
        // Example: titles [Walk, Walk, Sit] in [/c/a, /c/b, ""] give "Walk (a)", "Walk (b)",
        // "Sit"; equal places give "Walk (1)" and "Walk (2)".
        shown[i] = QStringLiteral("%1 (%2)").arg(title, apart);
    }
    return shown;
}

void WindowMenuItem::TellApart()
{
    QList<WindowMenuItem *> entries;
    QStringList titles;
    QStringList plain;
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        // Entries whose window is gone are skipped.
        if (!entry->mWindow)
            continue;
        entries << entry;
        titles << entry->mDocumentTitle;
        plain << PlainTitle(entry->mDocumentTitle);
    }
    // Only documents that share a title need their folder looked up on disk.
    QStringList places;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const bool shared = plain.count(plain[i]) > 1;
        // An unset mPlace gives an empty place, which falls back to a number.
        places << (shared && entries[i]->mPlace ? entries[i]->mPlace() : QString());
    }
    const QStringList shown = ApartTitles(titles, places);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        WindowMenuItem *entry = entries[i];
        // Set before setWindowTitle so the windowTitleChanged it emits matches mShownTitle and is
        // not taken as a new document title.
        entry->mShownTitle = shown[i];
        entry->mWindow->setWindowTitle(shown[i]);
        entry->setText(EntryText(shown[i]));
    }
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
        // Matched ignoring case; the entries begin right after the tagged action.
        if (actions[i]->data().toString().compare(kDO4FileMenuTag, Qt::CaseInsensitive) == 0) {
            start = i + 1;
            break;
        }
    }
    if (start < 0) {
        // Before the tag is set, the document list still starts after its separator.
        start = actions.indexOf(MenuBar1::Get()->WinSepDO4Item()) + 1;
        // indexOf gives -1 when the separator is absent, so start 0 means no list.
        if (start <= 0)
            return entries;
    }
    for (qsizetype i = start; i < n; ++i) {
        // Actions of other kinds in the run are skipped, not taken as its end.
        if (auto *entry = qobject_cast<WindowMenuItem *>(actions[i]))
            entries.append(entry);
    }
    return entries;
}

QString DocumentTitleOf(const QWidget *w)
{
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        if (entry->IsWindow(w))
            return entry->DocumentTitle();
    }
    return w ? w->windowTitle() : QString();
}

void AddWindowMenuItem(QWidget *w, WindowMenuItem::Place place)
{
    QMenu *menu = MenuBar1::Get()->WindowMenu();
    auto *entry = new WindowMenuItem(w, menu, std::move(place));
    // w must not be null: it is dereferenced here.
    entry->setText(WindowMenuItem::EntryText(w->windowTitle()));
    menu->addAction(entry);
    WindowMenuItem::TellApart();
}

bool ShowOpenDO4Window(const QString &title)
{
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        QWidget *w = entry->Window();
        if (w
            && WindowMenuItem::PlainTitle(entry->DocumentTitle())
                    .compare(title, Qt::CaseInsensitive)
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
            // The entry stays valid until control returns to the event loop; the remaining windows
            // are retitled before w closes.
            entry->deleteLater();
            WindowMenuItem::TellApart();
            w->close();
            return;
        }
    }
}
