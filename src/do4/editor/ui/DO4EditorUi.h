#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

class Anchors;
class BlockListModel;
class Canvas;
class DO4EditorMaker;
class CellPainter;
class ColorRect;
class PickerButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QToolButton;
class QWidget;
class WindowSplitter;

// Every control of the DO4 editor window, laid out on its content widget at
// the designed size of 950 x 620. Controls on a page of a page panel live on
// that page in the page's own coordinates. Members of a control array sit in
// a std::array at their index; an index the array does not have stays null.
struct DO4EditorUi
{
    static constexpr int kWidth = 950;
    static constexpr int kHeight = 620;

    // Creates the controls in their fixed order on `content`; timers are off
    // and no event is connected yet.
    void Build(QWidget *content);

    QWidget *content = nullptr;
    Anchors *anchors = nullptr;

    // Toolbar and block list
    QToolButton *NewBB = nullptr;
    QToolButton *BackBB = nullptr;
    QToolButton *ForeBB = nullptr;
    QToolButton *DeleteBB = nullptr;
    QToolButton *SaveBB = nullptr;
    QToolButton *UpBB = nullptr;
    QToolButton *DownBB = nullptr;
    QToolButton *SaveFolderBB = nullptr;
    QToolButton *AutoOrderBB = nullptr;
    QToolButton *ReNumberBB1 = nullptr;
    QFrame *Placard1 = nullptr;
    QStackedWidget *ListPP = nullptr;
    QTableView *lb = nullptr;
    BlockListModel *lbModel = nullptr;
    CellPainter *lbPainter = nullptr;

    // Splitter, info pane and bottom row
    WindowSplitter *wspBlock = nullptr;
    QStackedWidget *InfoPP = nullptr;
    QPlainTextEdit *DebgEF = nullptr;
    QPlainTextEdit *blockEF = nullptr;
    QTableWidget *flb = nullptr;
    CellPainter *flbPainter = nullptr;
    QPlainTextEdit *FindResEF = nullptr;
    QPlainTextEdit *blockUpEF = nullptr;
    std::array<QToolButton *, 3> InfoBtn {};
    QLineEdit *SearchEF = nullptr;
    Canvas *SrhDelCV = nullptr;
    QToolButton *DebugUpBB = nullptr;
    QCheckBox *blockSameCB = nullptr;
    QCheckBox *blockSameCB1 = nullptr;

    // Block header and property pages
    QLabel *TypeLB = nullptr;
    QPlainTextEdit *BlockNameEF = nullptr;
    QLabel *NextLB = nullptr;
    QComboBox *NextPM = nullptr;
    QLabel *IDNumLB = nullptr;
    QPushButton *ApplyPB = nullptr;
    QCheckBox *ReturnCB = nullptr;
    QStackedWidget *BlockPP = nullptr;
    std::array<QLabel *, 16> BlockPanelLB {};
    std::array<QLabel *, 9> TNameInVisLB {}; // members 1, 2 and 4 to 8
    QPlainTextEdit *FileNameEF = nullptr;
    QPushButton *SelectPB = nullptr;
    QPlainTextEdit *FilePathEF = nullptr;
    QLabel *RWVarLB = nullptr;
    QLineEdit *RWVarEF = nullptr;
    PickerButton *RWVarPM = nullptr;
    std::array<QCheckBox *, 2> BusyWaitCB {};
    QPlainTextEdit *ComEF = nullptr;
    QLineEdit *WaitTimeEF = nullptr;

    // POSE page
    QLineEdit *PoseSpeedEF = nullptr;
    QTableWidget *plb = nullptr;
    CellPainter *plbPainter = nullptr;
    Canvas *pcv = nullptr;
    std::array<QLineEdit *, 3> LEDEF {};
    std::array<QLabel *, 3> LedLB {};
    std::array<ColorRect *, 3> LEDRT {};
    QCheckBox *LedEyeBothCB = nullptr;

    // Compare and Calc pages
    QComboBox *FalsePM = nullptr;
    QComboBox *CompOpePM = nullptr;
    QComboBox *CompVarTypePM = nullptr;
    std::array<QComboBox *, 2> CompSizeCB {};
    std::array<QLineEdit *, 2> CompVarTF {};
    std::array<PickerButton *, 2> CompVarPM {};
    QLabel *CalcEqLB = nullptr;
    QComboBox *CalcOpePM = nullptr;
    std::array<QComboBox *, 2> CalcVarTypePM {};
    std::array<QComboBox *, 3> CalcSizeCB {};
    std::array<QLineEdit *, 3> CalcVarTF {};
    std::array<PickerButton *, 3> CalcVarPM {};

    // Timers: single shot, off until armed
    QTimer *CloseTimer = nullptr;
    QTimer *FindTimer = nullptr;
    QTimer *FindingTimer = nullptr;
    QTimer *RowOrderCheckTimer = nullptr;
    QTimer *CheckPanelTimer = nullptr;

private:
    void CreateControls0(DO4EditorMaker &m);
    void CreateControls1(DO4EditorMaker &m);
    void CreateControls2(DO4EditorMaker &m);
    void CreateControls3(DO4EditorMaker &m);
};
