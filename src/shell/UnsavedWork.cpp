/*
 * Asks the user whether a window's unsaved work may go, in a modal warning box titled like the
 * window, parented to it and sized by MessageText::Fit. One process-wide flag, once set by
 * DiscardWithoutAsking, makes both questions answer yes without showing anything.
 */
#include "shell/UnsavedWork.h"
#include "shell/MessageText.h"

#include <QMessageBox>
#include <QWidget>

namespace {
// Set once and never cleared; read by both questions and by DiscardsWithoutAsking.
bool gDiscardWithoutAsking = false;
} // namespace

UnsavedWork *UnsavedWork::Of(QWidget *window)
{
    return dynamic_cast<UnsavedWork *>(window);
}

bool UnsavedWork::AskToSave(
    QWidget *window, const QString &question, const std::function<bool()> &save)
{
    if (gDiscardWithoutAsking)
        return true;
    QMessageBox box(QMessageBox::Warning, window->windowTitle(), question,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    // Both boxes share this object name, so either can be found by it.
    box.setObjectName(QStringLiteral("UnsavedQuestion"));
    MessageText::Fit(&box);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return save(); // a failed save keeps the work, and the window
    case QMessageBox::Discard:
        return true;
    // Cancel, Escape and any other result keep the work and the window.
    default:
        return false;
    }
}

bool UnsavedWork::AskToDiscard(QWidget *window, const QString &question)
{
    if (gDiscardWithoutAsking)
        return true;
    QMessageBox box(QMessageBox::Warning, window->windowTitle(), question,
        QMessageBox::Discard | QMessageBox::Cancel, window);
    box.setObjectName(QStringLiteral("UnsavedQuestion"));
    MessageText::Fit(&box);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    // Only an explicit Discard lets the work go; Cancel and Escape both keep it.
    return box.exec() == QMessageBox::Discard;
}

void UnsavedWork::DiscardWithoutAsking()
{
    gDiscardWithoutAsking = true;
}

bool UnsavedWork::DiscardsWithoutAsking()
{
    return gDiscardWithoutAsking;
}
