#pragma once

#include "common/FileStamp.h"
#include "do4/editor/BlockList.h"
#include "do4/editor/BlockPanelData.h"
#include "do4/editor/BlockPaste.h"
#include "do4/editor/Do4Find.h"
#include "do4/editor/ui/DO4EditorUi.h"
#include "do4/model/Do4Document.h"
#include "shell/UnsavedWork.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class NoticeLine;
class QPainter;

// The window of one DO4 document: its block list, the selected block's
// property pages and the info pane, over the document model that reads, lays
// out and writes the program. Listed in the Window menu while it is open.
class DO4Editor : public QMainWindow, public UnsavedWork
{
    Q_OBJECT
public:
    using Block = Do4Document::Block;

    DO4Editor();
    ~DO4Editor() override;

    // The document, to read: its text, blocks and file are its fields. It
    // changes only through the window's own controls and commands, which keep
    // the list, the panel and the Save button in step with it.
    const Do4Document &Doc() const { return mDoc; }
    // Absolute path; empty for a document never saved.
    const QString &File() const { return mDoc.mFile; }

    // The editor's state, as the behaviour reads it.
    qint32 NowSelect() const { return mNowSelect; } // selected row of lb
    qint32 NowSelID() const { return mNowSelID; }
    qint32 NowSelJp1() const { return mNowSelJp1; }
    qint32 NowSelJp2() const { return mNowSelJp2; }
    const Block &Target() const { return mTarget; } // the selected block
    qint32 Type() const { return mType; }
    const QList<qint32> &ForeBackList() const { return mForeBackList; }
    qint32 ForeBackNum() const { return mForeBackNum; }
    QColor LEDEyeLC() const { return mLEDEyeLC; } // the POSE page's working colours
    QColor LEDEyeRC() const { return mLEDEyeRC; }
    QColor LEDMouthC() const { return mLEDMouthC; }
    QColor LEDMouthCx() const { return mLEDMouthCx; }
    // What the last added block was asked to be.
    qint32 AddType() const { return mAddType; }
    const QString &AddName() const { return mAddName; }

    // Document operations.
    void ShowData(const QString &f, const QByteArray &text);
    bool IsDirty(bool update);
    void SaveData(const QString &f);
    void ApplyBlockPos();
    // Compares the panel with the selected block: Apply is offered while
    // they differ.
    void CompBlockPanel();
    // Settles rows moved by Up, Down or a drag that still wait for the
    // row-order check (beeping when START or EOF had to be put back). Every
    // command that reads the order calls it first: save, copy, paste, find.
    // Settling reloads the page, so its unapplied edits are asked about
    // first; false when the user keeps them (the order then stays pending).
    bool FlushRowOrder();
    // Asks about the page's unapplied edits, then while the program differs
    // from the one shown last (or would, with the edits applied). The page's
    // answer waits for the close: a quit cancelled at another window finds
    // the page as it was.
    bool MayClose() override;
    void CancelClose() override;

    // The add-block dialog's Add: a new block of this type and name after
    // the selected one.
    void AddBlockOfType(int type, const QString &name);

    // Controls, by the names the behaviour knows them by.
    QTimer *CloseTimer() const { return mUi.CloseTimer; }
    WindowSplitter *wspBlock() const { return mUi.wspBlock; }
    QToolButton *NewBB() const { return mUi.NewBB; }
    QToolButton *BackBB() const { return mUi.BackBB; }
    QToolButton *ForeBB() const { return mUi.ForeBB; }
    QToolButton *DeleteBB() const { return mUi.DeleteBB; }
    QToolButton *SaveBB() const { return mUi.SaveBB; }
    QToolButton *UpBB() const { return mUi.UpBB; }
    QToolButton *DownBB() const { return mUi.DownBB; }
    QToolButton *InfoBtn(int index) const { return At(mUi.InfoBtn, index); }
    QStackedWidget *ListPP() const { return mUi.ListPP; }
    QTableView *lb() const { return mUi.lb; }
    BlockListModel *lbModel() const { return mUi.lbModel; }
    QStackedWidget *InfoPP() const { return mUi.InfoPP; }
    QPlainTextEdit *DebgEF() const { return mUi.DebgEF; }
    QPlainTextEdit *blockEF() const { return mUi.blockEF; }
    QTableWidget *flb() const { return mUi.flb; }
    QPlainTextEdit *FindResEF() const { return mUi.FindResEF; }
    QPlainTextEdit *blockUpEF() const { return mUi.blockUpEF; }
    QLabel *TypeLB() const { return mUi.TypeLB; }
    QPlainTextEdit *BlockNameEF() const { return mUi.BlockNameEF; }
    QLabel *NextLB() const { return mUi.NextLB; }
    QComboBox *NextPM() const { return mUi.NextPM; }
    QLabel *IDNumLB() const { return mUi.IDNumLB; }
    QPushButton *ApplyPB() const { return mUi.ApplyPB; }
    QFrame *Placard1() const { return mUi.Placard1; }
    QStackedWidget *BlockPP() const { return mUi.BlockPP; }
    QComboBox *FalsePM() const { return mUi.FalsePM; }
    QLabel *BlockPanelLB(int index) const { return At(mUi.BlockPanelLB, index); }
    QPlainTextEdit *FileNameEF() const { return mUi.FileNameEF; }
    QPushButton *SelectPB() const { return mUi.SelectPB; }
    QPlainTextEdit *FilePathEF() const { return mUi.FilePathEF; }
    QLabel *TNameInVisLB(int index) const { return At(mUi.TNameInVisLB, index); }
    QPlainTextEdit *ComEF() const { return mUi.ComEF; }
    QLineEdit *WaitTimeEF() const { return mUi.WaitTimeEF; }
    QLabel *CalcEqLB() const { return mUi.CalcEqLB; }
    QComboBox *CalcOpePM() const { return mUi.CalcOpePM; }
    QComboBox *CompOpePM() const { return mUi.CompOpePM; }
    QComboBox *CalcVarTypePM(int index) const { return At(mUi.CalcVarTypePM, index); }
    QComboBox *CompVarTypePM() const { return mUi.CompVarTypePM; }
    QComboBox *CalcSizeCB(int index) const { return At(mUi.CalcSizeCB, index); }
    QComboBox *CompSizeCB(int index) const { return At(mUi.CompSizeCB, index); }
    QLineEdit *PoseSpeedEF() const { return mUi.PoseSpeedEF; }
    QTableWidget *plb() const { return mUi.plb; }
    Canvas *pcv() const { return mUi.pcv; }
    QLineEdit *LEDEF(int index) const { return At(mUi.LEDEF, index); }
    QLabel *LedLB(int index) const { return At(mUi.LedLB, index); }
    ColorRect *LEDRT(int index) const { return At(mUi.LEDRT, index); }
    QCheckBox *LedEyeBothCB() const { return mUi.LedEyeBothCB; }
    QLabel *RWVarLB() const { return mUi.RWVarLB; }
    QLineEdit *CompVarTF(int index) const { return At(mUi.CompVarTF, index); }
    PickerButton *CompVarPM(int index) const { return At(mUi.CompVarPM, index); }
    QLineEdit *CalcVarTF(int index) const { return At(mUi.CalcVarTF, index); }
    PickerButton *CalcVarPM(int index) const { return At(mUi.CalcVarPM, index); }
    QCheckBox *BusyWaitCB(int index) const { return At(mUi.BusyWaitCB, index); }
    QLineEdit *RWVarEF() const { return mUi.RWVarEF; }
    PickerButton *RWVarPM() const { return mUi.RWVarPM; }
    QLineEdit *SearchEF() const { return mUi.SearchEF; }
    Canvas *SrhDelCV() const { return mUi.SrhDelCV; }
    QTimer *FindTimer() const { return mUi.FindTimer; }
    QTimer *FindingTimer() const { return mUi.FindingTimer; }
    QTimer *RowOrderCheckTimer() const { return mUi.RowOrderCheckTimer; }
    QToolButton *DebugUpBB() const { return mUi.DebugUpBB; }
    QCheckBox *blockSameCB() const { return mUi.blockSameCB; }
    QCheckBox *ReturnCB() const { return mUi.ReturnCB; }
    QTimer *CheckPanelTimer() const { return mUi.CheckPanelTimer; }
    QCheckBox *blockSameCB1() const { return mUi.blockSameCB1; }
    QToolButton *SaveFolderBB() const { return mUi.SaveFolderBB; }
    QToolButton *AutoOrderBB() const { return mUi.AutoOrderBB; }
    QToolButton *ReNumberBB1() const { return mUi.ReNumberBB1; }

    // Items of the shared menu bar, by name.
    QMenu *WindowMenu() const;
    QAction *WinSepDO4Item() const { return MenuItem("WinSepDO4Item"); }
    QAction *WinMemMapItem() const { return MenuItem("WinMemMapItem"); }
    QAction *WinRecWrdItem() const { return MenuItem("WinRecWrdItem"); }
    QAction *WinStartUpItem() const { return MenuItem("WinStartUpItem"); }
    QAction *WinRoruCharItem() const { return MenuItem("WinRoruCharItem"); }
    QAction *WinSep2Item() const { return MenuItem("WinSep2Item"); }
    QAction *WinMotionItem() const { return MenuItem("WinMotionItem"); }
    QAction *WinPoseItem() const { return MenuItem("WinPoseItem"); }
    QAction *WinSep1Item() const { return MenuItem("WinSep1Item"); }
    QAction *WinServoItem() const { return MenuItem("WinServoItem"); }
    QAction *WinSep0Item() const { return MenuItem("WinSep0Item"); }
    QAction *WinToolItem() const { return MenuItem("WinToolItem"); }
    QMenu *EditMenu() const;
    QAction *EditSelectAll() const { return MenuItem("EditSelectAll"); }
    QAction *UntitledMenu0() const { return MenuItem("UntitledMenu0"); }
    QAction *EditClear() const { return MenuItem("EditClear"); }
    QAction *EditPaste() const { return MenuItem("EditPaste"); }
    QAction *EditPasteOver() const { return MenuItem("EditPasteOver"); }
    QAction *EditCopy() const { return MenuItem("EditCopy"); }
    QAction *EditCut() const { return MenuItem("EditCut"); }
    QAction *UntitledMenu1() const { return MenuItem("UntitledMenu1"); }
    QAction *EditUndo() const { return MenuItem("EditUndo"); }
    QMenu *FileMenu() const;
    QAction *FileQuit() const { return MenuItem("FileQuit"); }
    QAction *UntitledSeparator() const { return MenuItem("UntitledSeparator"); }
    QAction *FileExportAsTest() const { return MenuItem("FileExportAsTest"); }
    QAction *UntitledSeparator1() const { return MenuItem("UntitledSeparator1"); }
    QAction *FileSaveAs() const { return MenuItem("FileSaveAs"); }
    QAction *FileSave() const { return MenuItem("FileSave"); }
    QAction *UntitledSeparator0() const { return MenuItem("UntitledSeparator0"); }
    QAction *FileRevert() const { return MenuItem("FileRevert"); }
    QAction *FileClose() const { return MenuItem("FileClose"); }
    QAction *FileOpen() const { return MenuItem("FileOpen"); }
    QAction *FileNew() const { return MenuItem("FileNew"); }

signals:
    // A Call, Read or Write block asks for the file at this canonical path to
    // be opened in an editor window (the application opens it, or brings its
    // window to the front).
    void OpenFileRequested(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The document: the program text, its blocks and its file. Element 0 of
    // its block list is the header; row r of lb shows element r + 1.
    Do4Document mDoc;
    // The block list's behaviour over the document: its rows, the selection
    // with its history, and the commands that change the program's structure.
    BlockList mList {mDoc};

    // The editor's own state.
    qint32 mFormat = 0;
    QList<qint32> mForeBackList; // selected block IDs, for Back and Fore
    qint32 mForeBackNum = -1;
    qint32 mNowSelect = -1; // selected row of lb
    qint32 mNowSelID = 0;
    qint32 mNowSelJp1 = 0;
    qint32 mNowSelJp2 = 0;
    Block mTarget; // the selected block
    qint32 mType = 0;
    QColor mLEDEyeLC = Qt::black; // the POSE page's working colours
    QColor mLEDEyeRC = Qt::black;
    QColor mLEDMouthC = Qt::black;
    QColor mLEDMouthCx = Qt::black;
    std::unique_ptr<Do4Find> mFinder; // the find under way
    // The program text as last shown by ShowData: closing asks to save only
    // after it has changed.
    QString mShownText;
    // The document's file as last read or saved: a save asks before it
    // replaces changes made to that file since.
    FileStamp mStamp;
    // What the last save left undone (a backup it could not update), for the
    // notes line; "" when nothing.
    QString mSaveNote;
    bool mCloseAgreed = false;
    // Edits the user chose to discard at a close stay on the page, unasked,
    // while that close saves the program without them.
    bool mPanelKept = false;
    qint32 mAddType = 0; // what the next AddNewBlock adds
    QString mAddName;
    // The block an add just put in, while the page it leaves is settled.
    Block mJustAdded;

    // Document operations.
    void ExtractDO4Data(const QByteArray &text);
    void MakeNowData();

    // Behaviour of the block list and property panel.
    void SetForeBackPos();
    void SetBlockToList(const Block &block, int row);
    void ChangeInfoPanel(int page);
    QString MemAddAndCont(const QString &address) const;
    void SetForeBackStatus(int position);
    void ChangeListBlock(int from, int to, bool select);
    void SetBlockPanel();
    void ChangeTargetLED(int led);
    void ApplyBlockPanel();
    // The property panel as its controls show it now.
    BlockPanelData PanelData() const;
    // Stores the panel into the selected block; false, after saying why, when
    // the panel holds input the program cannot take.
    bool StorePanel();
    // Edits on the panel that were not applied: applied or dropped as the user
    // answers; false when the user keeps them (Cancel, or a refused apply).
    bool SettlePanelEdits();
    // The question of SettlePanelEdits alone: Apply, Discard or Cancel, or
    // NoButton when the page holds no edits of the user's.
    QMessageBox::StandardButton AskPanelEdits();
    // Carries out an answer of AskPanelEdits; false when the edits stay.
    bool DoPanelAnswer(QMessageBox::StandardButton answer);
    // The save of a close whose page question was answered `page`.
    bool SaveOnClose(QMessageBox::StandardButton page);
    QString CloseQuestion() const;
    void MakeDebugList() { }
    void UpdateBlockOrder();
    void DeleteBlock(int row);
    int NextBlockID(const Block &block) const;
    // Shows the list's rows again after its structure changed, with the
    // list's selected row selected.
    void ShowBlockList();

    template <typename W, std::size_t N>
    static W *At(const std::array<W *, N> &members, int index)
    {
        return index >= 0 && static_cast<std::size_t>(index) < N ? members[index] : nullptr;
    }
    QAction *MenuItem(const char *name) const;

    void Layout();
    void CreateControls();
    void ConnectControls();
    void ConnectPages();
    void OpenControls();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    void Event_Resized();
    void Event_Resizing();
    void Event_Close();
    bool FileClose_Action();
    bool FileSave_Action();
    bool FileSaveAs_Action();
    bool FileRevert_Action();
    bool EditCopy_Action();
    bool EditPaste_Action();
    bool EditPasteOver_Action();
    // Text lines pasted over the selected block of their type where `over`
    // (or Alt held); otherwise added as new blocks.
    bool PasteText(bool over);
    // Asks before a save that would write jumps to missing blocks, or a data
    // file as a program; false when the user cancels.
    bool MaySave();
    // Asks `question` in a box named `boxName`, with a button `goOn` (named
    // `goOnName`) and Cancel, the default; true when `goOn` was clicked.
    bool AskToGoOn(const QString &boxName, const QString &question, const QString &goOn,
        const QString &goOnName);
    // Save As: the file chosen, ending in ".DO4"; empty when the user cancels.
    QString AskSaveFile();
    void PasteLines(const QString &text, bool over);
    // Puts a checked line into a block added for it, or over the selected
    // block of its type where `overwrite`.
    void PasteLine(const BlockPaste::CheckedLine &line, bool overwrite);
    // A program with no block gets the frame of a new one (header, START,
    // END) before its first block goes in, so the saved program runs as listed.
    void TakeNewProgramFrame();
    // Adds a block of mAddType named mAddName after the selected one; returns
    // that block, or null when none was added.
    Block AddNewBlock();
    // After a block was changed in place: texts, offsets, its row, and its
    // page when it is the selected block.
    void RefreshBlock(const Block &block);
    // The notes of the last load, and what the last save left undone.
    void ShowNotes();
    void FillList();
    void ShowMessage(const QString &text);
    void FillInfoPane(QWidget *w, int width);

    // Handlers, one per control and event; array members pass their index.
    void CloseTimer_Action();
    void wspBlock_Open();
    void NewBB_Action();
    void BackBB_Action();
    void ForeBB_Action();
    void DeleteBB_Action();
    void SaveBB_Action();
    void UpBB_Action();
    void DownBB_Action();
    void InfoBtn_Action(int index);
    void InfoBtn_Open(int index);
    bool lb_CellBackgroundPaint(QPainter &g, int row, int column, const QRect &cell);
    void lb_DoubleClick();
    void lb_Open();
    void lb_Change();
    bool lb_DragReorderRows(int from, int to);
    void InfoPP_Open();
    void DebgEF_Open();
    void blockEF_Open();
    bool flb_CellBackgroundPaint(QPainter &g, int row, int column, const QRect &cell);
    void flb_Open();
    void flb_Change();
    void FindResEF_Open();
    void blockUpEF_Open();
    void blockUpEF_TextChange();
    void TypeLB_Open() { }
    void BlockNameEF_TextChange();
    void NextLB_Open() { }
    void NextPM_Change();
    void IDNumLB_Open() { }
    void ApplyPB_Action();
    void BlockPP_Open() { }
    void FalsePM_Change();
    void FileNameEF_TextChange();
    void SelectPB_Action();
    void ComEF_TextChange();
    void WaitTimeEF_TextChange();
    void CalcOpePM_Change();
    void CompOpePM_Change();
    void CalcVarTypePM_Change(int index);
    void CompVarTypePM_Change();
    void CalcSizeCB_TextChanged(int index);
    void CompSizeCB_TextChanged(int index);
    void PoseSpeedEF_TextChange();
    void plb_Open();
    bool plb_CellBackgroundPaint(QPainter &g, int row, int column, const QRect &cell);
    void plb_CellTextChange(int row, int column);
    void pcv_Paint(QPainter &g);
    void LEDEF_TextChange(int index);
    bool LEDRT_MouseDown(int index, int x, int y);
    void CompVarTF_TextChange(int index);
    void CompVarPM_Open(int index);
    void CompVarPM_Change(int index, int row);
    void CalcVarTF_TextChange(int index);
    void CalcVarPM_Open(int index);
    void CalcVarPM_Change(int index, int row);
    void BusyWaitCB_Action(int index);
    void BusyWaitCB_Open(int index);
    void RWVarEF_TextChange();
    void RWVarPM_Change(int row);
    void RWVarPM_Open();
    void SearchEF_TextChange();
    bool SrhDelCV_MouseDown(int x, int y);
    void FindTimer_Action();
    void FindingTimer_Action();
    void RowOrderCheckTimer_Action();
    void DebugUpBB_Action();
    void DebugUpBB_Open();
    void blockSameCB_Open() { }
    void ReturnCB_Action();
    void CheckPanelTimer_Action();
    void blockSameCB1_Open() { }
    void SaveFolderBB_Action();
    void AutoOrderBB_Action();
    void ReNumberBB1_Action();
    // The list's selection into the editor's fields, the toolbar and the panes.
    void TakeListSelection();
    // After a structure command: the list shown again and the Save button.
    void ListChanged(bool armOrderCheck);

    // Property panel
    QList<qint32> PanelRowIDs() const;
    void PreparePanelPopups();
    void ShowPanel(const BlockPanelData &p);
    void ShowPosePage(const BlockPanelData &p);
    bool LeavePanel();
    // What applying the panel would do to the block just added, when it would
    // leave that block reached from nowhere; "" otherwise.
    QString StrandedNote(const Block &shown, const BlockPanelData &panel) const;
    void FollowPanelBlock();
    void ArmPanelCheck();
    void CleanBlockName();
    bool StorePanelInto(const Block &block);
    void SetPageEnabling();
    void EnableCalcSecondSource();
    void EnableCalcSize(int index);
    void SetPanelFile(const QString &chosen);
    BlockPanelData mPanel; // as last loaded
    Block mPanelBlock; // the block the panel shows
    bool mPanelLoading = false;
    bool mKeepPanel = false;

    QWidget *mContent = nullptr;
    bool mSelectingRow = false; // the window itself is selecting a row
    NoticeLine *mNotes = nullptr; // its label is "NotesLB"
    DO4EditorUi mUi;
};
