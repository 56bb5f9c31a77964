#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A filled rectangle with a two-tone border, as the LED swatches are drawn.
class ColorRect : public QWidget
{
    Q_OBJECT
public:
    explicit ColorRect(QWidget *parent = nullptr);

    void SetFillColor(const QColor &color);
    QColor FillColor() const { return mFill; }
    int BorderWidth = 3;
    QColor TopLeftColor = QColor(0x66, 0x66, 0x66);
    QColor BottomRightColor = QColor(0x99, 0x99, 0x99);

    // The owner's answer; false lets the press go on to the widgets below.
    std::function<bool(int x, int y)> MouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor mFill = Qt::white;
};
