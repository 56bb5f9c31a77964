#pragma once

#include <QLabel>

// An angle label that answers a contextual click (right click, or Ctrl+click)
// and lets every other click pass on to the window.
class PoseAngleLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PoseAngleLabel(QWidget *parent = nullptr);

    static bool IsContextualClick(const QMouseEvent *event);

signals:
    void ContextClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
