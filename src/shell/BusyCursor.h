#pragma once

// The wait cursor over every window while a long load or save runs on the
// GUI thread (a large program takes seconds on a busy machine, and the
// windows are not painted meanwhile); the cursor before it comes back when
// this goes out of scope. Release it before showing a dialog.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // Gives the cursor back before the end of the scope.
    void Release();

private:
    bool mHeld = true;
};
