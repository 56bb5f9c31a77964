/*
 * Draws a board button as its pixmap stretched over the widget, or, without one, as a grey rounded
 * box with small wrapped fallback text. Left-button presses become Pressed, Held and Released
 * signals. The owner answers Pressed with SetPressTaken during the emit, and only a taken press
 * starts the held timer and gets the later signals.
 */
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
    ShowPicture(true);
}

void PictureButton::ShowPicture(bool shown)
{
    mShown = shown;
    // repaint paints at once rather than queueing an update.
    repaint();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    if (!mShown)
        return;
    QPainter painter(this);
    if (!mPicture.isNull()) {
        painter.drawPixmap(rect(), mPicture);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xE0, 0xE0, 0xE0));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 5, 5);
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, mFallbackText);
}

void PictureButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mTaken = false;
    // The check below sees the owner's answer only if its slot ran inside this emit, as a direct
    // connection does.
    emit Pressed();
    if (!mTaken) {
        // An ignored press goes on to the parent widget.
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
