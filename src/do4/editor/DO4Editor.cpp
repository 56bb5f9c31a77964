/*
 * Builds the window of one DO4 document and carries its load, save and layout work. The
 * constructor's order is needed: Layout installs the shared menu bar and the content widget,
 * CreateControls builds the controls into it, ConnectControls and ConnectPages wire every control
 * to its handler, and OpenControls runs the open handlers once all controls exist. ShowData loads
 * into mDoc and refreshes the list, title, Save button and notes. SaveData settles page edits,
 * asks its questions, saves through mDoc and, on success, takes a new file stamp. Each resize
 * places the Back and Fore pair again.
 */
#include "do4/editor/DO4Editor.h"

#include "do4/editor/ui/Anchors.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/editor/ui/Canvas.h"
#include "do4/editor/ui/CellPainter.h"
#include "do4/editor/ui/ColorRect.h"
#include "do4/editor/ui/PickerButton.h"
#include "do4/editor/ui/WindowSplitter.h"
#include "do4/model/CardRoot.h"
#include "shell/BusyCursor.h"
#include "shell/ChangedFileQuestion.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/NoticeLine.h"
#include "shell/Pictures.h"
#include "shell/ScreenPlace.h"
#include "shell/WindowMenuItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <optional>

DO4Editor::DO4Editor()
{
    setObjectName(QStringLiteral("DO4Editor"));
    ScreenPlace::Keep(this);
    // Closing deletes the window, so nothing may keep a pointer to it past its close.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    // Must follow Layout, which creates mContent, the widget that Build fills.
    CreateControls();
    ConnectControls();
    ConnectPages();
    AddMenuHandlers();
    OpenControls();
}

DO4Editor::~DO4Editor() = default;

void DO4Editor::Layout()
{
    MenuBar1::Get()->InstallOn(this);
    setWindowTitle(QStringLiteral("DO4Editor"));
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("DO4EditorContent"));
    mContent->setMinimumSize(64, 64);
    mContent->setMaximumSize(32000, 32000);
    setCentralWidget(mContent);
    // Remarks on the loaded program (what a save will change) stay in view
    // below the panes: their first lines, and the rest on demand.
    mNotes = new NoticeLine(QStringLiteral("NotesLB"), this);
    statusBar()->addWidget(mNotes, 1);
    statusBar()->setSizeGripEnabled(true);
    // Hidden until ShowNotes finds notes to show.
    statusBar()->hide();
    mContent->resize(DO4EditorUi::kWidth, DO4EditorUi::kHeight);
}

void DO4Editor::CreateControls()
{
    mUi.Build(mContent);
    // The window opens at the designed content size, whatever the menu bar takes.
    resize(DO4EditorUi::kWidth, DO4EditorUi::kHeight + menuWidget()->sizeHint().height());
    // Runs the layout now instead of on a later pass of the event loop, so sizes read right after
    // this are already laid out.
    layout()->activate();
}

QAction *DO4Editor::MenuItem(const char *name) const
{
    return MenuBar1::Get()->Item(QLatin1String(name));
}

QMenu *DO4Editor::WindowMenu() const
{
    return MenuBar1::Get()->WindowMenu();
}

QMenu *DO4Editor::EditMenu() const
{
    return MenuBar1::Get()->EditMenu();
}

QMenu *DO4Editor::FileMenu() const
{
    return MenuBar1::Get()->FileMenu();
}

// Every event the window handles, in one place; a member of a control array
// reaches its array's one handler with its index.
void DO4Editor::ConnectControls()
{
    DO4EditorUi &u = mUi;
    connect(u.CloseTimer, &QTimer::timeout, this, &DO4Editor::CloseTimer_Action);
    connect(u.NewBB, &QToolButton::clicked, this, &DO4Editor::NewBB_Action);
    connect(u.BackBB, &QToolButton::clicked, this, &DO4Editor::BackBB_Action);
    connect(u.ForeBB, &QToolButton::clicked, this, &DO4Editor::ForeBB_Action);
    connect(u.DeleteBB, &QToolButton::clicked, this, &DO4Editor::DeleteBB_Action);
    connect(u.SaveBB, &QToolButton::clicked, this, &DO4Editor::SaveBB_Action);
    connect(u.UpBB, &QToolButton::clicked, this, &DO4Editor::UpBB_Action);
    connect(u.DownBB, &QToolButton::clicked, this, &DO4Editor::DownBB_Action);
    connect(u.SaveFolderBB, &QToolButton::clicked, this, &DO4Editor::SaveFolderBB_Action);
    connect(u.AutoOrderBB, &QToolButton::clicked, this, &DO4Editor::AutoOrderBB_Action);
    connect(u.ReNumberBB1, &QToolButton::clicked, this, &DO4Editor::ReNumberBB1_Action);
    for (int i = 0; i < 3; ++i)
        connect(u.InfoBtn[i], &QToolButton::clicked, this, [this, i] { InfoBtn_Action(i); });

    // The painter calls back through this lambda for each cell and passes on its bool result.
    u.lbPainter->CellBackgroundPaint = [this](QPainter &g, int row, int column, const QRect &cell) {
        return lb_CellBackgroundPaint(g, row, column, cell);
    };
    connect(u.lb, &QTableView::doubleClicked, this, &DO4Editor::lb_DoubleClick);
    // lb->selectionModel() exists only once lb has a model, so this relies on Build having set it;
    // a later setModel would bring a new selection model without this connection.
    connect(u.lb->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &DO4Editor::lb_Change);
    connect(u.lbModel, &BlockListModel::RowsDragged, this, &DO4Editor::lb_DragReorderRows);

    u.flbPainter->CellBackgroundPaint
        = [this](QPainter &g, int row, int column, const QRect &cell) {
              return flb_CellBackgroundPaint(g, row, column, cell);
          };
    connect(u.flb, &QTableWidget::itemSelectionChanged, this, &DO4Editor::flb_Change);
    connect(u.blockUpEF, &QPlainTextEdit::textChanged, this, &DO4Editor::blockUpEF_TextChange);
    connect(u.SearchEF, &QLineEdit::textChanged, this, &DO4Editor::SearchEF_TextChange);
    u.SrhDelCV->MouseDown = [this](int x, int y) { return SrhDelCV_MouseDown(x, y); };
    connect(u.DebugUpBB, &QToolButton::clicked, this, &DO4Editor::DebugUpBB_Action);

    connect(u.BlockNameEF, &QPlainTextEdit::textChanged, this, &DO4Editor::BlockNameEF_TextChange);
    // currentIndexChanged also fires when the window itself sets the index, such as while the
    // panel loads, not only when the user picks.
    connect(u.NextPM, &QComboBox::currentIndexChanged, this, &DO4Editor::NextPM_Change);
    connect(u.ApplyPB, &QPushButton::clicked, this, &DO4Editor::ApplyPB_Action);
    connect(u.ReturnCB, &QCheckBox::clicked, this, &DO4Editor::ReturnCB_Action);

    connect(u.FindTimer, &QTimer::timeout, this, &DO4Editor::FindTimer_Action);
    connect(u.FindingTimer, &QTimer::timeout, this, &DO4Editor::FindingTimer_Action);
    connect(u.RowOrderCheckTimer, &QTimer::timeout, this, &DO4Editor::RowOrderCheckTimer_Action);
    connect(u.CheckPanelTimer, &QTimer::timeout, this, &DO4Editor::CheckPanelTimer_Action);
}

void DO4Editor::ConnectPages()
{
    DO4EditorUi &u = mUi;
    connect(u.FalsePM, &QComboBox::currentIndexChanged, this, &DO4Editor::FalsePM_Change);
    connect(u.FileNameEF, &QPlainTextEdit::textChanged, this, &DO4Editor::FileNameEF_TextChange);
    connect(u.SelectPB, &QPushButton::clicked, this, &DO4Editor::SelectPB_Action);
    connect(u.ComEF, &QPlainTextEdit::textChanged, this, &DO4Editor::ComEF_TextChange);
    connect(u.WaitTimeEF, &QLineEdit::textChanged, this, &DO4Editor::WaitTimeEF_TextChange);
    connect(u.CalcOpePM, &QComboBox::currentIndexChanged, this, &DO4Editor::CalcOpePM_Change);
    connect(u.CompOpePM, &QComboBox::currentIndexChanged, this, &DO4Editor::CompOpePM_Change);
    connect(
        u.CompVarTypePM, &QComboBox::currentIndexChanged, this, &DO4Editor::CompVarTypePM_Change);
    connect(u.PoseSpeedEF, &QLineEdit::textChanged, this, &DO4Editor::PoseSpeedEF_TextChange);
    connect(u.RWVarEF, &QLineEdit::textChanged, this, &DO4Editor::RWVarEF_TextChange);
    connect(u.RWVarPM, &PickerButton::Change, this, &DO4Editor::RWVarPM_Change);
    u.plbPainter->CellBackgroundPaint
        = [this](QPainter &g, int row, int column, const QRect &cell) {
              return plb_CellBackgroundPaint(g, row, column, cell);
          };
    connect(u.plb, &QTableWidget::cellChanged, this, &DO4Editor::plb_CellTextChange);
    u.pcv->Paint = [this](QPainter &g) { pcv_Paint(g); };
    // Each of these arrays has two members; the loop below wires the arrays of three.
    for (int i = 0; i < 2; ++i) {
        connect(u.CalcVarTypePM[i], &QComboBox::currentIndexChanged, this,
            [this, i] { CalcVarTypePM_Change(i); });
        connect(u.CompSizeCB[i], &QComboBox::currentTextChanged, this,
            [this, i] { CompSizeCB_TextChanged(i); });
        connect(
            u.CompVarTF[i], &QLineEdit::textChanged, this, [this, i] { CompVarTF_TextChange(i); });
        connect(u.CompVarPM[i], &PickerButton::Change, this,
            [this, i](int row) { CompVarPM_Change(i, row); });
        connect(u.BusyWaitCB[i], &QCheckBox::clicked, this, [this, i] { BusyWaitCB_Action(i); });
    }
    for (int i = 0; i < 3; ++i) {
        connect(u.CalcSizeCB[i], &QComboBox::currentTextChanged, this,
            [this, i] { CalcSizeCB_TextChanged(i); });
        connect(
            u.CalcVarTF[i], &QLineEdit::textChanged, this, [this, i] { CalcVarTF_TextChange(i); });
        connect(u.CalcVarPM[i], &PickerButton::Change, this,
            [this, i](int row) { CalcVarPM_Change(i, row); });
        connect(u.LEDEF[i], &QLineEdit::textChanged, this, [this, i] { LEDEF_TextChange(i); });
        // The colour rect's handler gets its array index before the click position.
        u.LEDRT[i]->MouseDown = [this, i](int x, int y) { return LEDRT_MouseDown(i, x, y); };
    }
}

// The controls' open events, once all of them exist, in their creation order.
void DO4Editor::OpenControls()
{
    wspBlock_Open();
    InfoBtn_Open(0);
    lb_Open();
    InfoPP_Open();
    DebgEF_Open();
    blockEF_Open();
    flb_Open();
    FindResEF_Open();
    blockUpEF_Open();
    BlockPP_Open();
    plb_Open();
    for (int i = 0; i < 2; ++i)
        CompVarPM_Open(i);
    for (int i = 0; i < 3; ++i)
        CalcVarPM_Open(i);
    for (int i = 0; i < 2; ++i)
        BusyWaitCB_Open(i);
    RWVarPM_Open();
    // InfoBtn 0 opens early, right after the splitter, while 1 and 2 open near the end.
    InfoBtn_Open(1);
    InfoBtn_Open(2);
    DebugUpBB_Open();
    blockSameCB_Open();
    blockSameCB1_Open();
}

void DO4Editor::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Both steps call SetForeBackPos, so each resize places the pair twice; Event_Resized then
    // keeps the pane minimums.
    Event_Resizing();
    Event_Resized();
}

void DO4Editor::Event_Resized()
{
    SetForeBackPos();
    // A window made smaller moves the divider with its bottom edge: it keeps
    // the panes above it their minimum height, as a drag does.
    mUi.wspBlock->KeepMinimumAreas();
}

void DO4Editor::Event_Resizing()
{
    SetForeBackPos();
}

void DO4Editor::CloseTimer_Action()
{
    // close() delivers a close event, so closeEvent still decides whether the window goes.
    close();
}

void DO4Editor::wspBlock_Open()
{
    mUi.wspBlock->AddControl(mUi.ListPP, true);
    mUi.wspBlock->AddControl(mUi.BlockPP, true);
    mUi.wspBlock->AddControl(mUi.InfoPP, false);
}

void DO4Editor::ShowData(const QString &f, const QByteArray &text)
{
    // The busy cursor stays until the function returns, including the show below.
    BusyCursor busy;
    mDoc.ShowData(f, text);
    // Taken after the load, so closing later compares against the text just shown.
    mShownText = mDoc.mDataNowUTF;
    // An untitled document gets a default stamp; a named one is stamped with its file name and the
    // bytes just shown.
    mStamp = f.isEmpty() ? FileStamp() : FileStamp::Take(f, text);
    // The folder button is offered only for a named file that exists on disk now.
    mUi.SaveFolderBB->setEnabled(!f.isEmpty() && QFileInfo::exists(f));
    FillList();
    setWindowTitle(
        f.isEmpty() ? QStringLiteral("Untitled.DO4") : RelativePath(f, FindHartFolder(f)));
    // Refreshes the Save button's enabling and icon from the newly loaded document.
    IsDirty(true);
    // A new load drops the last save's note before the notes are shown again.
    mSaveNote.clear();
    ShowNotes();
    show();
}

void DO4Editor::ExtractDO4Data(const QByteArray &text)
{
    // Only the document and the list change; title, stamp, Save button and notes stay as they
    // were.
    mDoc.ExtractDO4Data(text);
    FillList();
}

void DO4Editor::ShowNotes()
{
    QStringList notes = mDoc.mLoadNotes;
    // The save note follows the load notes, so it is the last line.
    if (!mSaveNote.isEmpty())
        notes.append(mSaveNote);
    mNotes->SetNotes(notes);
    // Read before the visibility changes, so it tells whether the bar was already shown.
    const bool wasShown = statusBar()->isVisibleTo(this);
    statusBar()->setVisible(!notes.isEmpty());
    // Before the window is first shown the notes add to it rather than take
    // from the panes.
    if (!isVisible() && !notes.isEmpty() && !wasShown) {
        // The window grows by the status bar's height, keeping the panes their size.
        resize(width(), height() + statusBar()->sizeHint().height());
        layout()->activate();
    }
}

bool DO4Editor::IsDirty(bool update)
{
    // The document is always asked; update only decides whether the Save button follows the
    // answer.
    const bool dirty = mDoc.IsDirty();
    if (update) {
        mUi.SaveBB->setEnabled(dirty);
        mUi.SaveBB->setIcon(dirty ? Pictures::rbsSave() : Pictures::rbsSaveG());
    }
    return dirty;
}

void DO4Editor::SaveData(const QString &f)
{
    // `f` may be the document's own file name, which the save sets: whether
    // the file is chosen here must be known before.
    const bool chosenHere = f.isEmpty();
    // The page's edits are applied or dropped first, as the user answers.
    if (!SettlePanelEdits() || !MaySave())
        return;
    const QString file = chosenHere ? AskSaveFile() : f;
    // An empty name is a cancelled Save As; ChangedFileQuestion may also stop the save.
    if (file.isEmpty() || !ChangedFileQuestion::MaySave(this, mStamp, file))
        return;
    // Held in an optional so the busy cursor can be dropped while a question is open and brought
    // back for the next attempt.
    std::optional<BusyCursor> busy(std::in_place);
    // A file moved away since it was read is made anew no more open than it was.
    const FileAccess::Limit newFileLimit = mStamp.NewFileLimit(file);
    Do4SaveResult result = mDoc.SaveData(file, newFileLimit);
    // The texts of the blocks may have been laid out again.
    mUi.lb->viewport()->update();
    if (result.status == Do4SaveResult::BackupHeld) {
        // Another user's file at the backup's name is left as it is only
        // once the user agrees to a save without a backup.
        busy.reset();
        if (!AskToGoOn(QStringLiteral("HeldBackupQuestion"), result.message,
                QStringLiteral("Save Anyway"), QStringLiteral("SaveAnywayPB")))
            return;
        busy.emplace();
        // The second attempt passes true, made only after the user agreed to save without a
        // backup.
        result = mDoc.SaveData(file, newFileLimit, true);
    }
    if (!result.ok()) {
        // The cursor goes before the beep and message; stamp, title, Save button and note stay as
        // they were.
        busy.reset();
        QApplication::beep();
        ShowMessage(result.message);
        return;
    }
    // Stamped with the document's SJIS data, so the next save compares the file against what this
    // save held.
    mStamp = FileStamp::Take(file, mDoc.mDataNowSJIS);
    // A save to a given name keeps the window title; only a name chosen here sets it.
    if (chosenHere)
        setWindowTitle(RelativePath(file, FindHartFolder(file)));
    IsDirty(true);
    // Uses the document's file after the save, which the save may have set.
    mUi.SaveFolderBB->setEnabled(!mDoc.mFile.isEmpty() && QFileInfo::exists(mDoc.mFile));
    mSaveNote = result.note;
    ShowNotes();
    // The shared menu bar is refreshed to match the saved document.
    MenuBar1::Get()->Refresh();
}

void DO4Editor::ShowMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("DO4EditorMessage"));
    // MessageText::Fit is applied to the box before it runs modally with exec.
    MessageText::Fit(&box);
    box.exec();
}

void DO4Editor::ApplyBlockPos()
{
    // The list is told first, then its rows are repainted.
    mList.BlocksChanged();
    mUi.lb->viewport()->update();
}

void DO4Editor::MakeNowData()
{
    mDoc.MakeNowData();
}

void DO4Editor::SetForeBackPos()
{
    QToolButton *back = mUi.BackBB;
    QToolButton *fore = mUi.ForeBB;
    // Centred, but left of Up and, where the window leaves room, right of the
    // buttons at the left, so that none of them covers another.
    constexpr int kGap = 3;
    const int pair = back->width() + fore->width();
    const int leftmost = mUi.ReNumberBB1->geometry().right() + 1 + kGap;
    const int rightmost = mUi.UpBB->x() - kGap - pair;
    // Width 600 with a 40-pixel pair gives 280; with leftmost 100 and rightmost 500, 280 stays.
    const int centred = (mContent->width() - pair) / 2;
    // A narrow window where centred falls below leftmost takes leftmost; where rightmost falls
    // below leftmost, rightmost wins so Up is not covered, and 0 is the floor.
    const int left = std::max(0, std::min(std::max(centred, leftmost), rightmost));
    mUi.anchors->SetPlace(back, QRect(QPoint(left, back->y()), back->size()));
    // Fore sits directly right of Back, with no gap between them.
    mUi.anchors->SetPlace(fore, QRect(QPoint(left + back->width(), fore->y()), fore->size()));
}
