#pragma once

#include <QWidget>

// A pair of small arrows, up above down, that reports which half was pressed
// together with the modifier keys held at that moment (they choose the step).
class PoseUpDown : public QWidget
{
    Q_OBJECT

public:
    explicit PoseUpDown(QWidget *parent = nullptr);

signals:
    void Up(Qt::KeyboardModifiers modifiers);
    void Down(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
