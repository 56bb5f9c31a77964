/*
 * Fills the popup menu lazily. AddRows only stores rows and marks the entries stale. MakeEntries
 * rebuilds them when the menu is about to show. A triggered action maps back to its row through
 * its index among the menu's actions.
 */
#include "do4/editor/ui/PickerButton.h"

#include <QAction>
#include <QMenu>

PickerButton::PickerButton(QWidget *parent)
    : QToolButton(parent)
    , mMenu(new QMenu(this))
{
    setMenu(mMenu);
    setPopupMode(QToolButton::InstantPopup);
    setArrowType(Qt::DownArrow);
    setFocusPolicy(Qt::TabFocus);
    connect(mMenu, &QMenu::aboutToShow, this, &PickerButton::MakeEntries);
    connect(mMenu, &QMenu::triggered, this,
        [this](QAction *a) { Pick(static_cast<int>(mMenu->actions().indexOf(a))); });
}

void PickerButton::DeleteAllRows()
{
    mMenu->clear();
    mRows.clear();
    mEntriesMade = true;
}

void PickerButton::AddRows(const QStringList &rows)
{
    mRows += rows;
    mEntriesMade = false;
}

void PickerButton::MakeEntries()
{
    if (mEntriesMade)
        return;
    mMenu->clear();
    for (const QString &row : std::as_const(mRows))
        mMenu->addAction(row);
    mEntriesMade = true;
}

void PickerButton::Pick(int row)
{
    // indexOf gives -1 for an action not in the menu, so such an index emits nothing.
    if (row >= 0 && row < RowCount())
        emit Change(row);
}
