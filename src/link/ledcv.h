#pragma once

#include <QPixmap>
#include <QWidget>

// One LED of the tester board: lit it shows its picture, dark it shows
// nothing and the board's picture behind it shows through.
class ledcv : public QWidget
{
    Q_OBJECT

public:
    explicit ledcv(QWidget *parent = nullptr);

    // Lit in the number last shown on the board.
    bool mON = false;

    // The picture shown now; a null picture shows the LED dark.
    void SetBackdrop(const QPixmap &picture);
    bool ShowsLight() const { return mShowsLight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap mPicture;
    bool mShowsLight = false;
};
