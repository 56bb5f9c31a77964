#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class Anchors;

// A divider across the window between panes above and below it. Dragging it
// moves the bottom edge of the panes before it and the top edge of the panes
// after it; each pane keeps its other edges.
class WindowSplitter : public QWidget
{
    Q_OBJECT
public:
    explicit WindowSplitter(QWidget *parent = nullptr);

    // Panes moved by the divider are re-remembered by `anchors`, so a later
    // resize of the window keeps where the divider put them.
    void SetAnchors(Anchors *anchors) { mAnchors = anchors; }
    void AddControl(QWidget *control, bool beforeSplitter);
    QList<QPair<QWidget *, bool>> Controls() const;

    // The panes before it keep MinBeforeArea pixels below the lowest of their
    // top edges, the panes after it MinAfterArea above the highest bottom edge.
    int MinBeforeArea = 35;
    int MinAfterArea = 35;

    // Moves the divider's top edge to `top`, as near as the minimum areas allow.
    void MoveTo(int top);
    // After the window's own resize has laid the panes out: the minimum areas
    // for this size only, so that a larger size brings back where the user
    // put the divider.
    void KeepMinimumAreas();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void Place(int top, bool remember);
    QList<QPair<QPointer<QWidget>, bool>> mPanes;
    QPointer<Anchors> mAnchors;
    int mGrab = 0;
};
