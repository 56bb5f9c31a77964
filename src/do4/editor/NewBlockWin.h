#pragma once

#include "do4/editor/NewBlockChoices.h"

#include <QDialog>

class DO4Editor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The small modal dialog the editor's New button opens: the type and the name
// of one new block. Add asks the editor that opened it to add the block
// before the dialog closes.
class NewBlockWin : public QDialog
{
    Q_OBJECT
public:
    explicit NewBlockWin(QWidget *parent = nullptr);

    // Shows the dialog for `win` and returns, once it has closed, whether a
    // block was added.
    bool MyShowModal(DO4Editor *win);

private:
    // Each control's object name is its member name: tests find them by it.
    QLabel *Label1 = nullptr;
    QComboBox *BlockPM = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *NameEF = nullptr;
    QPushButton *CancelPB = nullptr;
    QPushButton *AddPB = nullptr;

    void BlockPM_Change();
    void NameEF_TextChange();
    void AddPB_Action();
    void CancelPB_Action();
    // Add is offered while the chosen type can be added and the name stored.
    void EnableAdd();

    DO4Editor *mWin = nullptr; // the editor Add adds to
    NewBlockChoices mChoices;
};
