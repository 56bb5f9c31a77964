// The handlers of the editor's controls. Those that lay the window out when it
// opens, switch the info pane and arm the timers are complete here; the block
// list and property panel behaviour fills the others.
#include "do4/editor/DO4Editor.h"

#include "common/Common.h"
#include "do4/editor/ui/Anchors.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/editor/ui/Canvas.h"
#include "do4/editor/ui/PickerButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

// Saves only when the pending row order could be settled. A cancelled panel question makes
// FlushRowOrder return false.
void DO4Editor::SaveBB_Action()
{
    if (FlushRowOrder())
        SaveData(mDoc.mFile);
}

void DO4Editor::InfoBtn_Action(int index)
{
    // The buttons choose one page: a click on the pressed one keeps it pressed.
    mUi.InfoBtn[index]->setChecked(true);
    mUi.InfoPP->setCurrentIndex(index);
    // Three page buttons: each one other than the chosen one is unchecked.
    for (int i = 0; i < 3; ++i)
        if (i != index)
            mUi.InfoBtn[i]->setChecked(false);
}

void DO4Editor::InfoBtn_Open(int index)
{
    // Button 0 starts hidden.
    if (index == 0)
        mUi.InfoBtn[0]->hide();
}

// The find uses page 2, and clearing the search goes back to page 1.
void DO4Editor::ChangeInfoPanel(int page)
{
    mUi.InfoBtn[page]->setChecked(true);
    InfoBtn_Action(page);
}

void DO4Editor::InfoPP_Open()
{
    // The pane opens on page 1.
    mUi.InfoPP->setCurrentIndex(1);
}

// The info pages' controls fill the pane's height; in the page's own
// coordinates the pane's top is 0.
void DO4Editor::FillInfoPane(QWidget *w, int width)
{
    // The control keeps its x and the given width.
    mUi.anchors->SetPlace(w, QRect(w->x(), 0, width, mUi.InfoPP->height()));
}

void DO4Editor::DebgEF_Open()
{
    FillInfoPane(mUi.DebgEF, mUi.DebgEF->width());
}

void DO4Editor::blockEF_Open()
{
    // The block text spans the content width rather than its own.
    FillInfoPane(mUi.blockEF, mContent->width());
}

void DO4Editor::flb_Open()
{
    FillInfoPane(mUi.flb, mUi.flb->width());
}

void DO4Editor::FindResEF_Open()
{
    FillInfoPane(mUi.FindResEF, mUi.FindResEF->width());
}

void DO4Editor::blockUpEF_Open()
{
    FillInfoPane(mUi.blockUpEF, mUi.blockUpEF->width());
    // blockUpEF starts hidden; DebugUpBB_Action shows it.
    mUi.blockUpEF->hide();
}

void DO4Editor::blockUpEF_TextChange()
{
    // Ticked exactly when both texts are equal.
    mUi.blockSameCB->setChecked(mUi.blockUpEF->toPlainText() == mUi.blockEF->toPlainText());
}

void DO4Editor::SearchEF_TextChange()
{
    // start() restarts a running timer, so each keystroke delays the search until the timer runs
    // out without typing.
    mUi.FindTimer->start();
}

bool DO4Editor::SrhDelCV_MouseDown(int, int)
{
    // Empties the search and returns the pane to page 1.
    mUi.SearchEF->clear();
    ChangeInfoPanel(1);
    return false;
}

void DO4Editor::DebugUpBB_Action()
{
    // While pressed, blockEF narrows to 550 to sit beside blockUpEF. Released, it spans the
    // content width again.
    const bool pressed = mUi.DebugUpBB->isChecked();
    mUi.blockUpEF->setVisible(pressed);
    QWidget *w = mUi.blockEF;
    mUi.anchors->SetPlace(
        w, QRect(w->pos(), QSize(pressed ? 550 : mContent->width(), w->height())));
}

void DO4Editor::DebugUpBB_Open()
{
    mUi.DebugUpBB->hide();
}

void DO4Editor::BusyWaitCB_Open(int index)
{
    // Both stand in the address row of the Call-Write page.
    QCheckBox *box = mUi.BusyWaitCB[index];
    mUi.anchors->SetPlace(box, QRect(QPoint(box->x(), mUi.RWVarEF->y()), box->size()));
}

void DO4Editor::RWVarPM_Open()
{
    // The old rows are cleared first, so opening again does not add the memory map twice.
    mUi.RWVarPM->DeleteAllRows();
    mUi.RWVarPM->AddRows(Common::G().MemMapLines);
}

void DO4Editor::CompVarPM_Open(int index)
{
    mUi.CompVarPM[index]->DeleteAllRows();
    mUi.CompVarPM[index]->AddRows(Common::G().MemMapLines);
}

void DO4Editor::CalcVarPM_Open(int index)
{
    mUi.CalcVarPM[index]->DeleteAllRows();
    mUi.CalcVarPM[index]->AddRows(Common::G().MemMapLines);
}

void DO4Editor::plb_Open()
{
    QTableWidget *list = mUi.plb;
    // Blocked signals keep the filling from raising cell change events.
    const QSignalBlocker quiet(list);
    // Setting the count to 0 first drops the old cells, so each row is rebuilt.
    list->setRowCount(0);
    list->setRowCount(BlockPanelData::kPoseRows);
    for (int r = 0; r < list->rowCount(); ++r) {
        // Each row starts with its servo number, two "0" cells and an empty fourth cell. Only the
        // servo number is read-only.
        const QString texts[4] = {QString::number(r + BlockPanelData::kFirstPoseServo),
            QStringLiteral("0"), QStringLiteral("0"), {}};
        for (int c = 0; c < 4; ++c) {
            auto *cell = new QTableWidgetItem(texts[c]);
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 0)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            list->setItem(r, c, cell);
        }
    }
}

QString DO4Editor::MemAddAndCont(const QString &address) const
{
    QString label = address;
    // Only the first "0x" is removed, in either case. For example, "0x1a" becomes "1A", or "1A:"
    // followed by the name when the memory map names the address.
    const qsizetype at = label.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        label.remove(at, 2);
    label = label.toUpper();
    // The name is looked up by the address as given, not by the stripped label.
    const QString name = Common::MemMapName(address);
    return name.isEmpty() ? label : label + QLatin1Char(':') + name;
}
