#pragma once

#include "cardtools/EndBlockSearch.h"

#include <QWidget>

class QPushButton;
class QTextEdit;
class QTimer;

// Lists the DO4 programs below the card root that have no END block, reading
// one program per timer tick so the window stays responsive.
class DebugFindWin : public QWidget
{
    Q_OBJECT

public:
    // The open window, or a new, visible one.
    static DebugFindWin *Get();
    static DebugFindWin *IfOpen();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void StartPB_Action();
    void StopPB_Action();
    void FndTmr_Action();

private:
    DebugFindWin();
    ~DebugFindWin() override;

    void Layout();
    void CreateControls();

    // Between ticks a program is read; the period lets the window breathe.
    static constexpr int kTickMs = 10;

    EndBlockSearch mSearch;
    QWidget *mContent = nullptr;
    QPushButton *StartPB = nullptr;
    QTextEdit *fta = nullptr;
    QPushButton *StopPB = nullptr;
    QTimer *FndTmr = nullptr;
};
