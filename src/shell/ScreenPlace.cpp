#include "shell/ScreenPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

int FitSpan(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    return qBound(areaStart, start, areaStart + areaLength - length);
}

QScreen *ScreenOf(const QWidget *window)
{
    if (QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center()))
        return screen;
    if (QScreen *screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

void MoveIn(QWidget *window)
{
    const QScreen *screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect fitted = ScreenPlace::Fit(frame, screen->availableGeometry());
    // move() places a window by its frame.
    if (fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
}

// Watches one window until its first appearance on the screen is settled.
class Keeper : public QObject
{
public:
    explicit Keeper(QWidget *window)
        : QObject(window)
        , mWindow(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWindow && event->type() == QEvent::Show) {
            mWindow->removeEventFilter(this);
            // A position given before the first show is corrected before the
            // window appears; one the window manager chooses only shows once
            // the window is on the screen.
            if (mWindow->testAttribute(Qt::WA_Moved))
                MoveIn(mWindow);
            mHandle = mWindow->windowHandle();
            if (mHandle)
                mHandle->installEventFilter(this);
            else
                deleteLater();
        } else if (watched == mHandle && event->type() == QEvent::Expose && mHandle->isExposed()) {
            mHandle->removeEventFilter(this);
            MoveIn(mWindow);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *mWindow;
    QPointer<QWindow> mHandle;
};

} // namespace

namespace ScreenPlace {

QRect Fit(const QRect &frame, const QRect &available)
{
    return QRect(FitSpan(frame.x(), frame.width(), available.x(), available.width()),
        FitSpan(frame.y(), frame.height(), available.y(), available.height()), frame.width(),
        frame.height());
}

void Keep(QWidget *window)
{
    if (window)
        new Keeper(window);
}

} // namespace ScreenPlace
