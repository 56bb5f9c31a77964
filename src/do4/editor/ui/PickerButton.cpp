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
    connect(mMenu, &QMenu::triggered, this,
        [this](QAction *a) { Pick(static_cast<int>(mMenu->actions().indexOf(a))); });
}

void PickerButton::DeleteAllRows()
{
    mMenu->clear();
}

void PickerButton::AddRows(const QStringList &rows)
{
    for (const QString &row : rows)
        mMenu->addAction(row);
}

int PickerButton::RowCount() const
{
    return static_cast<int>(mMenu->actions().size());
}

QString PickerButton::RowText(int row) const
{
    const QList<QAction *> rows = mMenu->actions();
    return row >= 0 && row < rows.size() ? rows[row]->text() : QString();
}

void PickerButton::Pick(int row)
{
    if (row >= 0 && row < RowCount())
        emit Change(row);
}
