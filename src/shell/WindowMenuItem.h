#pragma once

#include <QAction>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

// The Window-menu entry of one open DO4 document window; its text follows the
// window's title. Where two open documents have the same title, both titles
// and entries add the part of their folder's path that tells them apart.
class WindowMenuItem : public QAction
{
    Q_OBJECT
public:
    // `place` gives the folder that tells the document apart from another of
    // the same title (its card root); empty for none.
    using Place = std::function<QString()>;

    WindowMenuItem(QWidget *w, QObject *parent, Place place = {});

    // Brings the window to the front; false, so the menu command goes on as usual.
    bool Event_Action();
    // Identity, not title.
    bool IsWindow(const QWidget *w) const;
    QWidget *Window() const { return mWindow; }
    // The title the window gave itself, without what tells it apart.
    QString DocumentTitle() const { return mDocumentTitle; }

    // A window title as a menu text: "&" shown as itself, no modified marker.
    static QString EntryText(const QString &title);
    // A window title as compared: without Qt's modified marker.
    static QString PlainTitle(const QString &title);

    // The titles to show for documents titled `titles` in the folders
    // `places`: a title that no other document has stays as it is; titles
    // shared by several get the shortest end of their folder's path that
    // differs from the others' (for example the card folder's name), or a
    // number where the folders cannot tell them apart.
    static QStringList ApartTitles(const QStringList &titles, const QStringList &places);
    // Gives every listed window the title that tells it apart.
    static void TellApart();

private:
    void TitleChanged(const QString &title);

    QPointer<QWidget> mWindow;
    Place mPlace;
    QString mDocumentTitle;
    QString mShownTitle;
};

// The run of entries after the separator tagged "DO4FileMenu", in menu order.
QList<WindowMenuItem *> WindowMenuEntries();
// The title document window `w` gave itself, without what tells it apart
// from another; its window title when it has no entry.
QString DocumentTitleOf(const QWidget *w);
// Appends an entry for the document window `w` at the end of the Window menu;
// `place` as for WindowMenuItem.
void AddWindowMenuItem(QWidget *w, WindowMenuItem::Place place = {});
// Shows the first listed window whose document title equals `title`, ignoring
// letter case; false when there is none.
bool ShowOpenDO4Window(const QString &title);
// Removes the entry of `w`, then closes `w`; nothing at all when `w` has none.
void RemoveWindowMenuItem(QWidget *w);
