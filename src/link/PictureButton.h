#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

// A button drawn as a picture on the tester board (TEST/SET, Up, Down). The
// owner decides whether a press is taken; a taken press reports "held" every
// kHeldPeriodMs until it is released, also while the mouse stays still.
class PictureButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeldPeriodMs = 50;

    explicit PictureButton(QWidget *parent = nullptr);

    // Drawn when the picture file is missing, so the button can still be found.
    void SetFallbackText(const QString &text) { mFallbackText = text; }

    void SetBackdrop(const QPixmap &picture);
    // Shows the picture, or nothing (while pressed).
    void ShowPicture(bool shown);
    bool ShowsPicture() const { return mShown; }

    // Whether the press under way was taken by the owner.
    void SetPressTaken(bool taken) { mTaken = taken; }

signals:
    // The owner answers with SetPressTaken; an untaken press gets no held or released.
    void Pressed();
    void Held();
    void Released();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap mPicture;
    QString mFallbackText;
    bool mShown = false;
    QTimer mHeldTimer;
    bool mTaken = false;
};
