#pragma once

#include <QToolButton>

// A small button that acts when the mouse goes down on it, passing the
// modifier keys of that press.
class SaveHomeButton : public QToolButton
{
    Q_OBJECT

public:
    explicit SaveHomeButton(QWidget *parent = nullptr);

signals:
    void MouseDown(Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
