#include "link/ledcv.h"

#include <QMouseEvent>
#include <QPainter>

ledcv::ledcv(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ledcv::SetBackdrop(const QPixmap &picture)
{
    mPicture = picture;
    mShowsLight = !picture.isNull();
    repaint();
}

void ledcv::paintEvent(QPaintEvent *)
{
    if (!mShowsLight)
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), mPicture);
}

void ledcv::mousePressEvent(QMouseEvent *event)
{
    // A click on an LED does nothing; the board behind it gets it.
    event->ignore();
}
