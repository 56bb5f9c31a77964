#pragma once

#include <QWidget>

class QToolButton;

// A pair of small up and down arrows beside an offset field; each click steps
// that field by one.
class OffsetArrows : public QWidget
{
    Q_OBJECT
public:
    explicit OffsetArrows(QWidget *parent);

signals:
    void Up();
    void Down();

private:
    QToolButton *UpArrow = nullptr;
    QToolButton *DownArrow = nullptr;
};
