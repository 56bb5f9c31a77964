#pragma once

#include <QStringList>
#include <QToolButton>

class QMenu;

// A small popup of choices beside a field: picking a row reports it and
// leaves no row chosen, so picking the same row again reports it again. The
// menu's entries are made when it first opens: a window holds several of
// these over the whole memory map, and most are never opened.
class PickerButton : public QToolButton
{
    Q_OBJECT
public:
    explicit PickerButton(QWidget *parent = nullptr);

    void DeleteAllRows();
    void AddRows(const QStringList &rows);
    int RowCount() const { return static_cast<int>(mRows.size()); }
    QString RowText(int row) const { return mRows.value(row); }
    // What a click on row `row` does (tests and keyboard use).
    void Pick(int row);

signals:
    void Change(int row);

private:
    void MakeEntries();

    QMenu *mMenu;
    QStringList mRows;
    bool mEntriesMade = true;
};
