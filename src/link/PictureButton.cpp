#include "link/PictureButton.h"

#include <QMouseEvent>
#include <QPainter>

PictureButton::PictureButton(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    mHeldTimer.setInterval(kHeldPeriodMs);
    connect(&mHeldTimer, &QTimer::timeout, this, &PictureButton::Held);
}

void PictureButton::SetBackdrop(const QPixmap &picture)
{
    mPicture = picture;
    repaint();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    if (mPicture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), mPicture);
}

void PictureButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mTaken = false;
    emit Pressed();
    if (!mTaken) {
        event->ignore();
        return;
    }
    event->accept();
    mHeldTimer.start();
}

void PictureButton::mouseMoveEvent(QMouseEvent *event)
{
    if (mTaken)
        emit Held();
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mTaken || event->button() != Qt::LeftButton)
        return;
    mTaken = false;
    mHeldTimer.stop();
    emit Released();
}
