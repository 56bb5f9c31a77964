#pragma once

#include <QWidget>

#include <functional>

// The drawing area of the pose window; its owner paints it.
class RobotCanvas : public QWidget
{
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter &painter)>;

    explicit RobotCanvas(QWidget *parent = nullptr);
    void SetPainter(Painter painter) { mPainter = std::move(painter); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Painter mPainter;
};
