#include "link/ledcv.h"

#include "link/ServoWinNeighbours.h"

#include <QMouseEvent>
#include <QPainter>

ledcv::ledcv(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ledcv::ShowLight(bool lit)
{
    mShowsLight = lit;
    repaint();
}

void ledcv::paintEvent(QPaintEvent *)
{
    if (!mShowsLight)
        return;
    QPainter painter(this);
    const QPixmap picture = ServoWinNeighbours::Picture(QStringLiteral("LED.png"));
    if (!picture.isNull()) {
        painter.drawPixmap(rect(), picture);
        return;
    }
    // Without its picture a lit LED is still seen.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xFF, 0x30, 0x20));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(rect().adjusted(0, 2, 0, -3));
}

void ledcv::mousePressEvent(QMouseEvent *event)
{
    // A click on an LED does nothing; the board behind it gets it.
    event->ignore();
}
