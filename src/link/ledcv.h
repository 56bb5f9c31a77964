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
    bool On() const { return mON; }
    void SetOn(bool on) { mON = on; }

    // Shows the LED lit (its picture) or dark; mON is left to the caller.
    void ShowLight(bool lit);
    bool ShowsLight() const { return mShowsLight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool mON = false;
    bool mShowsLight = false;
};
