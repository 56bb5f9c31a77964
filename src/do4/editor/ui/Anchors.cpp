#include "do4/editor/ui/Anchors.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

Anchors::Anchors(QObject *parent)
    : QObject(parent)
{ }

void Anchors::Place(QWidget *w, const QRect &rect, int edges, const QSize &parentSize)
{
    QWidget *parent = w->parentWidget();
    if (!mParentSizes.contains(parent)) {
        mParentSizes.insert(parent, parentSize);
        parent->installEventFilter(this);
    }
    Place_ p;
    p.widget = w;
    p.edges = edges;
    p.left = rect.left();
    p.top = rect.top();
    p.width = rect.width();
    p.height = rect.height();
    p.right = parentSize.width() - rect.left() - rect.width();
    p.bottom = parentSize.height() - rect.top() - rect.height();
    if (!mPlaces.contains(w))
        mChildren[parent].append(w);
    mPlaces.insert(w, p);
    Lay(mPlaces[w], mParentSizes.value(parent));
}

void Anchors::Remember(QWidget *w)
{
    auto found = mPlaces.find(w);
    if (found == mPlaces.end())
        return;
    const QSize parentSize = mParentSizes.value(w->parentWidget());
    const QRect g = w->geometry();
    found->left = g.left();
    found->top = g.top();
    found->width = g.width();
    found->height = g.height();
    found->right = parentSize.width() - g.left() - g.width();
    found->bottom = parentSize.height() - g.top() - g.height();
}

void Anchors::SetPlace(QWidget *w, const QRect &rect)
{
    w->setGeometry(rect);
    Remember(w);
}

void Anchors::Apply(QWidget *parent)
{
    mParentSizes.insert(parent, parent->size());
    for (QWidget *w : mChildren.value(parent)) {
        auto found = mPlaces.find(w);
        if (found != mPlaces.end() && found->widget)
            Lay(*found, parent->size());
    }
}

void Anchors::Lay(Place_ &p, const QSize &parentSize) const
{
    // One axis at a time: held by both edges stretches, by the far edge only moves.
    auto axis = [](bool nearEdge, bool farEdge, int nearGap, int farGap, int length, int total,
                    int &pos, int &size) {
        if (nearEdge && farEdge) {
            pos = nearGap;
            size = std::max(0, total - nearGap - farGap);
        } else if (farEdge) {
            pos = total - farGap - length;
            size = length;
        } else {
            pos = nearGap;
            size = length;
        }
    };
    int x = 0, y = 0, w = 0, h = 0;
    axis(p.edges & Left, p.edges & Right, p.left, p.right, p.width, parentSize.width(), x, w);
    axis(p.edges & Top, p.edges & Bottom, p.top, p.bottom, p.height, parentSize.height(), y, h);
    p.widget->setGeometry(x, y, w, h);
}

bool Anchors::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // A hidden page is resized with its panel but hears of it only when
        // shown; its controls follow now, so they can be read at their places.
        Q_UNUSED(watched);
        // Laying one parent out resizes others (a panel, its pages): go on
        // until every parent holds its size.
        const QList<QWidget *> parents = mParentSizes.keys();
        for (bool moved = true; moved;) {
            moved = false;
            for (QWidget *parent : parents) {
                if (mParentSizes.value(parent) != parent->size()) {
                    Apply(parent);
                    moved = true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
