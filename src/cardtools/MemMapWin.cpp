/*
 * A single-instance tool window that lists the memory map as a read-only, three-column list with
 * striped rows. The constructor builds the frame and layout, adds the list, then fills it once
 * from Common::G().MemMapLines. Opening and closing set Common::G().MemMapWinOpen and ask MenuBar1
 * to refresh, so the menu can follow whether the window is open. Closing also clears gWindow, so
 * Get makes a fresh window next time.
 */
#include "cardtools/MemMapWin.h"

#include "cardtools/MemMapRow.h"
#include "cardtools/ToolFrame.h"
#include "common/Common.h"
#include "common/Localize.h"
#include "shell/MenuBar1.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Null while no window is open; as a QPointer it also becomes null if the window is deleted.
QPointer<MemMapWin> gWindow;

constexpr int kContentWidth = 300;
constexpr int kContentHeight = 500;
constexpr int kBandBelowList = 20; // stays empty under the list
constexpr int kAddressWidth = 50;
constexpr int kSizeWidth = 40;
constexpr int kListPoints = 12;

} // namespace

MemMapWin *MemMapWin::Get()
{
    return ToolFrame::Shown(gWindow, [] { return new MemMapWin; });
}

MemMapWin *MemMapWin::IfOpen()
{
    return gWindow;
}

MemMapWin::MemMapWin()
{
    Layout();
    CreateControls();
    // Must come after CreateControls, because Event_Open adds its items to mlb.
    Event_Open();
}

MemMapWin::~MemMapWin() = default;

void MemMapWin::Layout()
{
    mContent = ToolFrame::Build(
        this, QStringLiteral("MemMapWin"), Localize::kMemoryMap(), {kContentWidth, kContentHeight});
    // The list fills the content area but for an empty band below it.
    auto *layout = new QVBoxLayout(mContent);
    // Only the bottom margin is set, so the list reaches the other three edges.
    layout->setContentsMargins(0, 0, 0, kBandBelowList);
}

void MemMapWin::CreateControls()
{
    mlb = new QTreeWidget(mContent);
    mlb->setObjectName(QStringLiteral("mlb"));
    // Relies on Layout having given mContent a layout first; without one, layout() would be null.
    mContent->layout()->addWidget(mlb);
    mlb->setColumnCount(3);
    mlb->setHeaderLabels(
        {QStringLiteral("Addr"), QStringLiteral("Size"), QStringLiteral("Content")});
    mlb->setRootIsDecorated(false);
    mlb->setItemsExpandable(false);
    mlb->setUniformRowHeights(true);
    mlb->setSelectionMode(QAbstractItemView::SingleSelection);
    mlb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mlb->setDragEnabled(false);
    mlb->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mlb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *header = mlb->header();
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The address and size columns keep fixed widths, and the content column takes the rest of the
    // width.
    header->setStretchLastSection(true);
    header->resizeSection(0, kAddressWidth);
    header->resizeSection(1, kSizeWidth);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kListPoints);
    mlb->setFont(font);
}

// Fills the list once, from the memory map loaded at start-up.
void MemMapWin::Event_Open()
{
    const QStringList &lines = Common::G().MemMapLines;
    QList<QTreeWidgetItem *> items;
    items.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const MemMapRow row = MemMapRow::From(lines.at(i));
        auto *item = new QTreeWidgetItem({row.address, row.size, row.name});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // The colour depends on the line's position in the map, so the stripes follow the file
        // order.
        const QBrush background {QColor::fromRgb(MemMapRow::Color(int(i)))};
        for (int column = 0; column < 3; ++column)
            item->setBackground(column, background);
        items.append(item);
    }
    mlb->addTopLevelItems(items);
    Common::G().MemMapWinOpen = true;
    MenuBar1::Get()->RefreshSoon();
}

void MemMapWin::Event_Close()
{
    Common::G().MemMapWinOpen = false;
    MenuBar1::Get()->RefreshSoon();
}

void MemMapWin::closeEvent(QCloseEvent *event)
{
    if (gWindow == this)
        gWindow = nullptr;
    // Runs on every accepted close and undoes the flag that Event_Open set.
    Event_Close();
    event->accept();
}
