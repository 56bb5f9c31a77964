/*
 * Builds a borderless column of two arrow buttons whose clicks are passed on as the widget's own
 * Up and Down signals.
 */
#include "cardtools/OffsetArrows.h"

#include <QToolButton>
#include <QVBoxLayout>

OffsetArrows::OffsetArrows(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // With no margins or spacing, the two expanding buttons split the widget's height between
    // them.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto make = [this, layout](const char *name, Qt::ArrowType arrow) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setArrowType(arrow);
        // A click leaves keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setIconSize(QSize(7, 7));
        layout->addWidget(button);
        return button;
    };
    UpArrow = make("UpArrow", Qt::UpArrow);
    DownArrow = make("DownArrow", Qt::DownArrow);
    connect(UpArrow, &QToolButton::clicked, this, &OffsetArrows::Up);
    connect(DownArrow, &QToolButton::clicked, this, &OffsetArrows::Down);
}
