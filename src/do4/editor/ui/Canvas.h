#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// A drawing area: its owner paints it, and a press is offered to the owner
// first (true keeps the press from the widgets below).
class Canvas : public QWidget
{
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

    // Drawn after the owner's painting, at the top-left corner.
    void SetBackdrop(const QPixmap &picture);
    QPixmap Backdrop() const { return mBackdrop; }

    std::function<void(QPainter &)> Paint;
    std::function<bool(int x, int y)> MouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap mBackdrop;
};
