/*
 * Moves a horizontal divider and resizes the panes registered on each side of it. A drag turns the
 * grab offset into a new top and goes through MoveTo. MoveTo clamps that top between the minimum
 * areas and shifts the before-panes' bottom edges and the after-panes' top edges by the same
 * amount. It then lets the anchors remember the new geometry. KeepMinimumAreas runs the same clamp
 * without remembering.
 */
#include "do4/editor/ui/WindowSplitter.h"

#include "do4/editor/ui/Anchors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <climits>

WindowSplitter::WindowSplitter(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::SplitVCursor);
}

void WindowSplitter::AddControl(QWidget *control, bool beforeSplitter)
{
    mPanes.append({control, beforeSplitter});
}

QList<QPair<QWidget *, bool>> WindowSplitter::Controls() const
{
    QList<QPair<QWidget *, bool>> panes;
    for (const auto &pane : mPanes)
        panes.append({pane.first.data(), pane.second});
    return panes;
}

void WindowSplitter::MoveTo(int top)
{
    Place(top, true);
}

void WindowSplitter::KeepMinimumAreas()
{
    Place(y(), false);
}

void WindowSplitter::Place(int top, bool remember)
{
    // Example: a before-pane with its top at 100 and MinBeforeArea 35 gives lowest 135. An
    // after-pane with its bottom at 499 and MinAfterArea 35 gives highest 465, so a 5-pixel-high
    // divider's top stays within 135 to 460.
    int lowest = INT_MIN;
    int highest = INT_MAX;
    for (const auto &pane : std::as_const(mPanes)) {
        if (!pane.first)
            continue;
        if (pane.second)
            lowest = std::max(lowest, pane.first->y() + MinBeforeArea);
        else
            highest = std::min(highest, pane.first->geometry().bottom() + 1 - MinAfterArea);
    }
    top = std::min(top, highest - height());
    // The lower bound is applied last, so when the window is too small for both areas, the
    // before-area minimum wins.
    top = std::max(top, lowest);
    const int dy = top - y();
    if (dy == 0)
        return;
    for (const auto &pane : std::as_const(mPanes)) {
        QWidget *w = pane.first;
        if (!w)
            continue;
        QRect g = w->geometry();
        // In a window too small for both areas a pane shrinks to nothing, never below.
        if (pane.second)
            g.setBottom(std::max(g.bottom() + dy, g.top() - 1));
        else
            g.setTop(std::min(g.top() + dy, g.bottom() + 1));
        w->setGeometry(g);
        if (mAnchors && remember)
            mAnchors->Remember(w);
    }
    move(x(), top);
    if (mAnchors && remember)
        mAnchors->Remember(this);
}

void WindowSplitter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawControl(QStyle::CE_Splitter, &option, &p, this);
}

void WindowSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mGrab = event->position().toPoint().y();
}

void WindowSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        MoveTo(y() + event->position().toPoint().y() - mGrab);
}
