/*
 * Pushes one wait cursor on construction and pops it once, whichever of Release and the destructor
 * comes first.
 */
#include "shell/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    Release();
}

void BusyCursor::Release()
{
    if (!mHeld)
        return;
    mHeld = false;
    QGuiApplication::restoreOverrideCursor();
}
