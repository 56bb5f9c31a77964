#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps controls at their distances to the edges of their parent: a control
// held by two opposite edges stretches with the parent, one held by a single
// edge moves with it. Sizes never go below zero, so a tiny window only hides.
class Anchors : public QObject
{
    Q_OBJECT
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

    explicit Anchors(QObject *parent = nullptr);

    // Places `w` at `rect` in a parent laid out at `parentSize`, held by `edges`.
    void Place(QWidget *w, const QRect &rect, int edges, const QSize &parentSize);
    // Takes `w`'s present geometry as its place, after something other than a
    // resize of its parent moved it (the splitter, an open handler).
    void Remember(QWidget *w);
    // Moves `w` to `rect` and keeps it there from now on.
    void SetPlace(QWidget *w, const QRect &rect);
    // Lays the held children of `parent` out for its present size.
    void Apply(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Place_
    {
        QPointer<QWidget> widget;
        int edges = Left | Top;
        int left = 0, top = 0, right = 0, bottom = 0; // distances to the parent's edges
        int width = 0, height = 0;
    };
    void Lay(Place_ &p, const QSize &parentSize) const;

    QHash<QWidget *, Place_> mPlaces;
    QHash<QWidget *, QSize> mParentSizes; // the size each parent was last laid out at
    QHash<QWidget *, QList<QWidget *>> mChildren;
};
