#pragma once

#include <QStringList>
#include <QToolButton>

class QMenu;

// A small popup of choices beside a field: picking a row reports it and
// leaves no row chosen, so picking the same row again reports it again.
class PickerButton : public QToolButton
{
    Q_OBJECT
public:
    explicit PickerButton(QWidget *parent = nullptr);

    void DeleteAllRows();
    void AddRows(const QStringList &rows);
    int RowCount() const;
    QString RowText(int row) const;
    // What a click on row `row` does (tests and keyboard use).
    void Pick(int row);

signals:
    void Change(int row);

private:
    QMenu *mMenu;
};
