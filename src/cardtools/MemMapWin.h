#pragma once

#include <QWidget>

class QTreeWidget;

// The controller's memory map, one row per cell: address, size, name.
class MemMapWin : public QWidget
{
    Q_OBJECT

public:
    // The open window, or a new, visible one.
    static MemMapWin *Get();
    static MemMapWin *IfOpen();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    MemMapWin();
    ~MemMapWin() override;

    void Layout();
    void CreateControls();
    void Event_Open();
    void Event_Close();

    QWidget *mContent = nullptr;
    QTreeWidget *mlb = nullptr;
};
