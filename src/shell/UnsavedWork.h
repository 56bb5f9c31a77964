#pragma once

#include <QString>

#include <functional>

class QWidget;

// A window whose close would drop work the user has not saved. Quit asks
// every open window through this before it closes any, so a window that holds
// a document derives from it, or Quit closes it without a question.
class UnsavedWork
{
public:
    // The window's own question about its unsaved work, asked without
    // closing it; true when it may close (no work to lose, saved, or
    // discarded). The agreement holds for the close that follows, so a quit
    // can ask every window before it closes any.
    virtual bool MayClose() = 0;
    // Takes back an agreement of MayClose whose close did not happen (a quit
    // cancelled at another window): the window stays as it was and its next
    // close asks again.
    virtual void CancelClose() = 0;

    // The window's unsaved work; null for a window without any.
    static UnsavedWork *Of(QWidget *window);

    // Asks `question` (which names the file) with Save, Discard and Cancel,
    // Save the default and Escape Cancel. Save runs `save`, which says whether
    // the work is now saved. True when the work may go: saved, or discarded.
    // Once the run ends by a signal nobody is there to answer: AskToSave
    // then asks nothing and drops the work, and so does every other question
    // a window asks before it closes. Never switched off again.
    static bool AskToSave(
        QWidget *window, const QString &question, const std::function<bool()> &save);
    // For work that cannot be saved as it stands: asks `question` (which names
    // the file and says why) with Discard and Cancel only, Cancel the default
    // and Escape. True when the work may go (discarded). Asks nothing once the
    // run ends by a signal, as AskToSave.
    static bool AskToDiscard(QWidget *window, const QString &question);
    static void DiscardWithoutAsking();
    static bool DiscardsWithoutAsking();

protected:
    ~UnsavedWork() = default;
};
