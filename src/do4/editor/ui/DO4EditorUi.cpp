/*
 * Builds the editor's controls on a content widget. DO4EditorMaker creates each control, parents
 * it to the window or to one page of a stacked panel, names it, shows it, and registers its
 * designed rectangle with Anchors. Every rectangle is written in window coordinates of the
 * designed kWidth × kHeight window. OnPage subtracts the origin that Panel recorded, so a panel
 * has to exist before anything is placed on its pages. Build sets the base font and creates
 * Anchors, then runs the four CreateControls steps in order; the later steps place controls on
 * panels made by the first. Timers are made single-shot and are not started here.
 */
#include "do4/editor/ui/DO4EditorUi.h"

#include "common/Localize.h"
#include "do4/editor/ui/Anchors.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/editor/ui/Canvas.h"
#include "do4/editor/ui/CellPainter.h"
#include "do4/editor/ui/ColorRect.h"
#include "do4/editor/ui/PickerButton.h"
#include "do4/editor/ui/WindowSplitter.h"
#include "shell/Pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {
// Short names for the Anchors edges, so each placement reads as a compact mask such as L | T.
constexpr int L = Anchors::Left;
constexpr int T = Anchors::Top;
constexpr int R = Anchors::Right;
constexpr int B = Anchors::Bottom;
constexpr int LTRB = Anchors::All;

// Text and row heights are in pixels: the 11-pixel base text sits in 18-pixel list rows.
constexpr int kTextPixels = 11;
constexpr int kRowPixels = 18;

// Gives each element of a control array its own object name: Member("LEDEF", 2) gives "LEDEF(2)".
QString Member(const char *array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

// Starts from the application font, so the family stays the platform's and only the size and style
// change.
QFont Pixels(int pixels, bool bold = false, bool underline = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

// Column widths as the lists give them; -1 takes what the others leave.
void SetColumns(QHeaderView *header, const QList<int> &widths)
{
    // Headers are fixed: no reordering, no clicks, and no highlighted section.
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    for (int c = 0; c < widths.size(); ++c) {
        // A negative width stretches. With {40, 40, 40, -1}, the last column gets whatever is left
        // of the list's width after 120 pixels.
        if (widths[c] < 0) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            header->resizeSection(c, widths[c]);
        }
    }
}

void ListLook(QTableView *list)
{
    // The look shared by every list: one whole row selected at a time, no horizontal scrolling,
    // and fixed rows of kRowPixels.
    list->setShowGrid(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(kRowPixels);
}

// Builds an item-based list with one column per tab-separated title. It returns through painter
// the delegate it installs; the list owns that delegate, and the caller can set its
// CellBackgroundPaint.
QTableWidget *ListWidget(const QString &headings, const QList<int> &widths, CellPainter *&painter)
{
    const QStringList titles = headings.split(u'\t');
    auto *list = new QTableWidget(0, static_cast<int>(titles.size()));
    list->setHorizontalHeaderLabels(titles);
    ListLook(list);
    SetColumns(list->horizontalHeader(), widths);
    painter = new CellPainter(list);
    list->setItemDelegate(painter);
    return list;
}

} // namespace

// Puts each control on the window or on a page at its designed place, given
// in window coordinates, and names it.
class DO4EditorMaker
{
public:
    // Holds the content widget and the anchors without owning them; the maker lives only during
    // Build.
    DO4EditorMaker(QWidget *content, Anchors *anchors)
        : mContent(content)
        , mAnchors(anchors)
    { }

    // Anchors w against the designed window size rather than the content widget's present size, so
    // its edge distances are measured from the design.
    template <typename W>
    W *OnWindow(W *w, const QString &name, const QRect &r, int edges)
    {
        w->setParent(mContent);
        Name(w, name);
        mAnchors->Place(w, r, edges, QSize(DO4EditorUi::kWidth, DO4EditorUi::kHeight));
        return w;
    }

    // Converts the window rectangle into page coordinates. A control at window (824, 139) on
    // BlockPP, whose origin is (730, 137), lands at (94, 2), and the panel's designed size serves
    // as the page size. A panel not made by Panel would give origin (0, 0) and an empty size.
    template <typename W>
    W *OnPage(W *w, const QString &name, QStackedWidget *panel, int page, const QRect &r, int edges)
    {
        w->setParent(panel->widget(page));
        Name(w, name);
        mAnchors->Place(w, r.translated(-mOrigins.value(panel)), edges, mSizes.value(panel));
        return w;
    }

    QStackedWidget *Panel(const QString &name, int pages, const QRect &r, int edges)
    {
        auto *panel = OnWindow(new QStackedWidget, name, r, edges);
        // Every page keeps the panel's size, also while it is not shown, so
        // the controls on it always stand where they belong.
        for (int i = 0; i < pages; ++i) {
            // Pages are named after their panel and index, such as BlockPPPage5.
            auto *page = new QWidget(panel);
            page->setObjectName(QStringLiteral("%1Page%2").arg(name).arg(i));
            panel->addWidget(page);
            mAnchors->Place(page, QRect(QPoint(0, 0), r.size()), LTRB, r.size());
        }
        // OnPage reads these: it subtracts the origin and uses the size as the size of each page.
        mOrigins.insert(panel, r.topLeft());
        mSizes.insert(panel, r.size());
        return panel;
    }

    // The content widget owns the timer; each start fires it once, periodMs later.
    QTimer *Timer(const QString &name, int periodMs)
    {
        auto *timer = new QTimer(mContent);
        timer->setObjectName(name);
        timer->setSingleShot(true);
        timer->setInterval(periodMs);
        return timer;
    }

    // The icon is 6 pixels smaller than the button each way, so a 40×30 button gets a 34×24 icon.
    // Tab focus means a click does not take keyboard focus.
    static QToolButton *Bevel(const QPixmap &icon, const QString &tip, QSize size)
    {
        auto *b = new QToolButton;
        b->setIcon(icon);
        b->setIconSize(size - QSize(6, 6));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    }

    // Vertical centring is always added to whatever horizontal alignment is given.
    static QLabel *Label(const QString &text, Qt::Alignment align = Qt::AlignLeft)
    {
        auto *label = new QLabel(text);
        label->setAlignment(align | Qt::AlignVCenter);
        return label;
    }

    // wrap decides both the line wrapping and the horizontal scroll bar, so a wrapping area never
    // scrolls sideways.
    static QPlainTextEdit *TextArea(bool wrap, bool readOnly)
    {
        auto *area = new QPlainTextEdit;
        area->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        area->setReadOnly(readOnly);
        area->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        // Program texts are indented with tabs; four columns keep them readable.
        area->setTabStopDistance(4 * QFontMetricsF(Pixels(kTextPixels)).horizontalAdvance(u' '));
        return area;
    }

    static QLineEdit *Field(const QString &text, Qt::Alignment align = Qt::AlignLeft)
    {
        auto *field = new QLineEdit(text);
        field->setAlignment(align);
        return field;
    }

    static QComboBox *Popup(const QStringList &items)
    {
        auto *popup = new QComboBox;
        popup->addItems(items);
        return popup;
    }

    // Editable, and with no completer, so typed text is not auto-completed from the items 1, 2 and
    // 4.
    static QComboBox *SizeCombo()
    {
        auto *combo = new QComboBox;
        combo->setEditable(true);
        combo->setCompleter(nullptr);
        combo->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
        return combo;
    }

private:
    // Each control is shown here, because a child added to a parent that is already visible stays
    // hidden until shown; controls meant to start hidden are hidden after placing.
    static void Name(QWidget *w, const QString &name)
    {
        w->setObjectName(name);
        w->show();
    }

    QWidget *mContent;
    Anchors *mAnchors;
    // For each panel, its top-left corner in window coordinates and its designed size.
    QHash<QStackedWidget *, QPoint> mOrigins;
    QHash<QStackedWidget *, QSize> mSizes;
};

void DO4EditorUi::Build(QWidget *contentWidget)
{
    // content gets the 11-pixel font before any control exists, so every control inherits it
    // unless it sets its own.
    content = contentWidget;
    content->setFont(Pixels(kTextPixels));
    anchors = new Anchors(content);
    DO4EditorMaker m(content, anchors);
    CreateControls0(m);
    CreateControls1(m);
    CreateControls2(m);
    CreateControls3(m);
}

void DO4EditorUi::CreateControls0(DO4EditorMaker &m)
{
    // The usual toolbar button size; the New and Save buttons pass their own sizes.
    const QSize bevel(40, 30);
    CloseTimer = m.Timer(QStringLiteral("CloseTimer"), 100);
    // The splitter under the block list, held by the left, right and bottom edges so it moves down
    // as the window grows; it is handed the same Anchors object as every other control.
    wspBlock
        = m.OnWindow(new WindowSplitter, QStringLiteral("wspBlock"), {0, 450, 950, 10}, L | R | B);
    wspBlock->SetAnchors(anchors);
    NewBB = m.OnWindow(m.Bevel(Pictures::tbsPlus(), Localize::kNew(), {30, 30}),
        QStringLiteral("NewBB"), {1, 2, 30, 30}, L | T);
    BackBB = m.OnWindow(m.Bevel(Pictures::tbsBackD(), QStringLiteral("Previous select..."), bevel),
        QStringLiteral("BackBB"), {330, 2, 40, 30}, L | T);
    ForeBB = m.OnWindow(m.Bevel(Pictures::tbsForeD(), QStringLiteral("Fore selecct..."), bevel),
        QStringLiteral("ForeBB"), {371, 2, 40, 30}, L | T);
    // Held by top and right, so it follows the right edge while the buttons held by L | T stay at
    // the left.
    DeleteBB = m.OnWindow(m.Bevel(Pictures::tbsTrashD(), QStringLiteral("Delete"), bevel),
        QStringLiteral("DeleteBB"), {905, 2, 40, 30}, T | R);
    SaveBB = m.OnWindow(m.Bevel(Pictures::rbsSaveG(), QStringLiteral("Save"), {50, 30}),
        QStringLiteral("SaveBB"), {40, 2, 50, 30}, L | T);
    SaveBB->setAutoRaise(true);
    UpBB = m.OnWindow(m.Bevel(Pictures::tbsUpD(), QString(), bevel), QStringLiteral("UpBB"),
        {643, 2, 40, 30}, T | R);
    DownBB = m.OnWindow(m.Bevel(Pictures::tbsDownD(), QString(), bevel), QStringLiteral("DownBB"),
        {686, 2, 40, 30}, T | R);
    // These six start disabled, and nothing here enables them.
    for (QToolButton *b : {BackBB, ForeBB, DeleteBB, SaveBB, UpBB, DownBB})
        b->setEnabled(false);
    // InfoBtn[0] sits at the bottom right; CreateControls3 makes elements 1 and 2 at the bottom
    // left and then makes all three checkable.
    InfoBtn[0] = m.OnWindow(m.Bevel(Pictures::rbsDbg(), QString(), {30, 22}), Member("InfoBtn", 0),
        {882, 598, 30, 22}, R | B);

    // Two pages, of which only page 0 gets a control here. The list becomes (0, 0, 730, 394)
    // inside a 414-high page, leaving a 20-pixel strip below it.
    ListPP = m.Panel(QStringLiteral("ListPP"), 2, {0, 36, 730, 414}, LTRB);
    lbModel = new BlockListModel(content);
    lb = m.OnPage(new QTableView, QStringLiteral("lb"), ListPP, 0, {0, 36, 730, 394}, LTRB);
    // lb takes back the application font in place of the 11-pixel font inherited from content.
    lb->setFont(QApplication::font());
    lb->setModel(lbModel);
    ListLook(lb);
    SetColumns(lb->horizontalHeader(), BlockListModel::Widths());
    // Kept in lbPainter so the owner can set the list's CellBackgroundPaint.
    lbPainter = new CellPainter(lb);
    lb->setItemDelegate(lbPainter);
    // With InternalMove and MoveAction, drags go through BlockListModel::dropMimeData, which moves
    // the row itself; with overwrite mode off, drops land between rows.
    lb->setDragEnabled(true);
    lb->setAcceptDrops(true);
    lb->setDropIndicatorShown(true);
    lb->setDragDropOverwriteMode(false);
    lb->setDragDropMode(QAbstractItemView::InternalMove);
    lb->setDefaultDropAction(Qt::MoveAction);

    // Three pages: page 0 holds DebgEF, page 1 blockEF and blockUpEF, page 2 flb and FindResEF.
    // With the panel at (0, 463), DebgEF lands at (0, 0) on its page.
    InfoPP = m.Panel(QStringLiteral("InfoPP"), 3, {0, 463, 950, 134}, L | R | B);
    DebgEF = m.OnPage(
        m.TextArea(true, false), QStringLiteral("DebgEF"), InfoPP, 0, {0, 463, 950, 123}, LTRB);
    blockEF = m.OnPage(
        m.TextArea(false, true), QStringLiteral("blockEF"), InfoPP, 1, {0, 463, 550, 122}, LTRB);
    // flb is held by left, top and bottom, so it keeps its 468-pixel width while FindResEF beside
    // it, held by all four edges, takes any extra width.
    flb = m.OnPage(ListWidget(QStringLiteral("Row\tCol\tID\tData"), {40, 40, 40, -1}, flbPainter),
        QStringLiteral("flb"), InfoPP, 2, {0, 463, 468, 124}, L | T | B);
    FindResEF = m.OnPage(m.TextArea(false, true), QStringLiteral("FindResEF"), InfoPP, 2,
        {470, 463, 480, 124}, LTRB);
    // blockUpEF follows the right edge at a fixed width, while blockEF on the same page stretches.
    blockUpEF = m.OnPage(m.TextArea(false, false), QStringLiteral("blockUpEF"), InfoPP, 1,
        {552, 463, 398, 122}, T | R | B);

    // 17 high rather than 20, so it ends where the ID label below it begins.
    TypeLB = m.OnWindow(m.Label(QStringLiteral("Not selected")), QStringLiteral("TypeLB"),
        {740, 37, 100, 17}, T | R);
    // A 12-pixel bold, underlined heading, larger than the 11-pixel base font.
    TypeLB->setFont(Pixels(12, true, true));
    BlockNameEF = m.OnWindow(
        m.TextArea(true, false), QStringLiteral("BlockNameEF"), {735, 74, 210, 34}, T | R);
    BlockNameEF->setTabChangesFocus(true);
    NextLB = m.OnWindow(m.Label(QStringLiteral("Next"), Qt::AlignRight), QStringLiteral("NextLB"),
        {785, 112, 30, 20}, T | R);
    NextPM = m.OnWindow(
        m.Popup({QStringLiteral("123")}), QStringLiteral("NextPM"), {824, 112, 60, 20}, T | R);
    IDNumLB = m.OnWindow(
        m.Label(QStringLiteral("ID###")), QStringLiteral("IDNumLB"), {742, 54, 68, 20}, T | R);
    IDNumLB->setFont(Pixels(12, true));
    ApplyPB = m.OnWindow(new QPushButton(QStringLiteral("Apply")), QStringLiteral("ApplyPB"),
        {880, 44, 60, 20}, T | R);
    ApplyPB->setEnabled(false);
    // These five are placed and anchored now, then hidden, so Anchors already has their places if
    // they are shown later.
    for (QWidget *w : {static_cast<QWidget *>(BlockNameEF), static_cast<QWidget *>(NextLB),
             static_cast<QWidget *>(NextPM), static_cast<QWidget *>(IDNumLB),
             static_cast<QWidget *>(ApplyPB)})
        w->hide();
    // A 2-pixel raised rule under the toolbar that stretches with the window's width.
    Placard1 = m.OnWindow(new QFrame, QStringLiteral("Placard1"), {0, 34, 950, 2}, L | T | R);
    Placard1->setFrameStyle(QFrame::HLine | QFrame::Raised);

    // Eight pages; the origin (730, 137) is subtracted from every rectangle placed on them.
    BlockPP = m.Panel(QStringLiteral("BlockPP"), 8, {730, 137, 220, 313}, T | R | B);
    // FalsePM starts with no items; none are added here.
    FalsePM
        = m.OnPage(m.Popup({}), QStringLiteral("FalsePM"), BlockPP, 2, {824, 139, 113, 20}, T | R);
    BlockPanelLB[1] = m.OnPage(m.Label(QStringLiteral("False"), Qt::AlignRight),
        Member("BlockPanelLB", 1), BlockPP, 2, {785, 139, 30, 20}, L | T);
    FileNameEF = m.OnPage(m.TextArea(true, false), QStringLiteral("FileNameEF"), BlockPP, 5,
        {740, 179, 200, 42}, L | T | R);
    BlockPanelLB[11] = m.OnPage(m.Label(QStringLiteral("Path from Zeze Folder")),
        Member("BlockPanelLB", 11), BlockPP, 5, {745, 153, 123, 20}, L | T);
}

void DO4EditorUi::CreateControls1(DO4EditorMaker &m)
{
    // Makes TNameInVisLB[index] on page p and hides it at once; in this step, indexes 1, 2, 4, 5,
    // 6, 7 and 8 are filled.
    const auto hiddenName = [&](int index, const char *text, int p, const QRect &r) {
        TNameInVisLB[index] = m.OnPage(
            m.Label(QLatin1String(text)), Member("TNameInVisLB", index), BlockPP, p, r, L | T);
        TNameInVisLB[index]->hide();
    };
    // A right-aligned caption stored in BlockPanelLB[index] and held by left and top.
    const auto caption = [&](int index, const QString &text, int p, const QRect &r) {
        BlockPanelLB[index] = m.OnPage(
            m.Label(text, Qt::AlignRight), Member("BlockPanelLB", index), BlockPP, p, r, L | T);
    };
    const QString size = QString::fromUtf8("サイズ");
    const QStringList kinds = {QString::fromUtf8("定数"), QString::fromUtf8("変数")};

    // Page 5 runs top down: caption and Select at 153, FileNameEF at 179, the address row at 229,
    // the second busy box at 255, and the full path caption and field at 287 and 308.
    SelectPB = m.OnPage(new QPushButton(QStringLiteral("Select")), QStringLiteral("SelectPB"),
        BlockPP, 5, {880, 153, 60, 20}, L | T);
    BlockPanelLB[12] = m.OnPage(m.Label(QStringLiteral("Full Path (Native Path)")),
        Member("BlockPanelLB", 12), BlockPP, 5, {747, 287, 150, 20}, L | T);
    BlockPanelLB[12]->hide();
    // Held by all four edges, so it stretches with the page, but it starts hidden together with
    // its caption.
    FilePathEF = m.OnPage(m.TextArea(true, true), QStringLiteral("FilePathEF"), BlockPP, 5,
        {742, 308, 200, 62}, LTRB);
    FilePathEF->hide();
    hiddenName(1, "Compare", 2, {745, 392, 70, 20});
    hiddenName(2, "Calc", 3, {750, 387, 70, 20});
    hiddenName(4, "Start, End", 4, {750, 391, 70, 20});
    hiddenName(5, "Call-Write", 5, {740, 400, 70, 20});
    hiddenName(6, "Comment", 6, {740, 401, 70, 20});
    // Fills most of page 6 and stretches with it on every side.
    ComEF = m.OnPage(
        m.TextArea(true, false), QStringLiteral("ComEF"), BlockPP, 6, {740, 150, 200, 235}, LTRB);
    hiddenName(7, "Wait", 7, {745, 395, 70, 20});
    WaitTimeEF = m.OnPage(m.Field(QString(), Qt::AlignRight), QStringLiteral("WaitTimeEF"), BlockPP,
        7, {824, 151, 80, 22}, L | T | R);
    BlockPanelLB[14] = m.OnPage(m.Label(QStringLiteral("ms")), Member("BlockPanelLB", 14), BlockPP,
        7, {915, 151, 30, 20}, L | T);
    caption(13, QStringLiteral("Time"), 7, {778, 152, 41, 20});
    // The only control on page 0, and it starts hidden.
    hiddenName(8, "Not, EOF", 0, {739, 392, 183, 20});

    // Page 3's controls are spread over all three steps; the operand fields and pickers beside
    // these captions come in CreateControls2.
    CalcEqLB = m.OnPage(m.Label(QStringLiteral("=")), QStringLiteral("CalcEqLB"), BlockPP, 3,
        {828, 198, 40, 20}, L | T);
    caption(6, QString::fromUtf8("結果"), 3, {746, 149, 70, 20});
    // The designed 14-pixel popups cannot show their text; they take the
    // height of the other popups, centred on their designed row.
    CalcOpePM = m.OnPage(m.Popup({QString::fromUtf8("なし"), QStringLiteral("+"),
                             QString::fromUtf8("\u2212"), QStringLiteral("*"), QStringLiteral("/"),
                             QStringLiteral("MOD"), QStringLiteral("AND"), QStringLiteral("OR")}),
        QStringLiteral("CalcOpePM"), BlockPP, 3, {824, 284, 61, 20}, L | T);
    caption(9, QString::fromUtf8("計算"), 3, {756, 282, 59, 20});
    caption(2, QString::fromUtf8("変数"), 2, {756, 187, 60, 20});
    caption(4, QString::fromUtf8("条件"), 2, {765, 242, 50, 20});
    CompOpePM = m.OnPage(m.Popup({QStringLiteral("="), QStringLiteral("!="), QStringLiteral(">="),
                             QStringLiteral(">"), QStringLiteral("<="), QStringLiteral("<"),
                             QStringLiteral("-"), QStringLiteral("AND !=")}),
        QStringLiteral("CompOpePM"), BlockPP, 2, {824, 242, 80, 20}, L | T);
    // Type popups at 228 and 321, beside the operand fields at 225 and 319 that CreateControls2
    // makes; the second popup starts disabled.
    for (int i = 0; i < 2; ++i)
        CalcVarTypePM[i] = m.OnPage(m.Popup(kinds), Member("CalcVarTypePM", i), BlockPP, 3,
            {750, i == 0 ? 228 : 321, 70, 20}, L | T);
    CalcVarTypePM[1]->setEnabled(false);
    CompVarTypePM = m.OnPage(
        m.Popup(kinds), QStringLiteral("CompVarTypePM"), BlockPP, 2, {750, 275, 70, 20}, L | T);
    // The second operand's size caption and combo start disabled, as do its type popup here and
    // its field and picker in CreateControls2.
    caption(10, size, 3, {746, 345, 70, 20});
    BlockPanelLB[10]->setEnabled(false);
    CalcSizeCB[1]
        = m.OnPage(m.SizeCombo(), Member("CalcSizeCB", 1), BlockPP, 3, {824, 343, 113, 20}, L | T);
    CalcSizeCB[1]->setEnabled(false);
    // Each size caption sits two pixels below its combo's top, for example caption at 174 and
    // combo at 172.
    caption(7, size, 3, {746, 174, 70, 20});
    CalcSizeCB[2]
        = m.OnPage(m.SizeCombo(), Member("CalcSizeCB", 2), BlockPP, 3, {824, 172, 113, 20}, L | T);
    caption(8, size, 3, {746, 251, 70, 20});
    CalcSizeCB[0]
        = m.OnPage(m.SizeCombo(), Member("CalcSizeCB", 0), BlockPP, 3, {824, 249, 113, 20}, L | T);
}

void DO4EditorUi::CreateControls2(DO4EditorMaker &m)
{
    // Captions 3 and 5 are made directly, not through a helper, but with the same right alignment
    // and left-top edges as the captions in CreateControls1.
    const QString size = QString::fromUtf8("サイズ");
    CompSizeCB[0]
        = m.OnPage(m.SizeCombo(), Member("CompSizeCB", 0), BlockPP, 2, {824, 209, 113, 20}, L | T);
    BlockPanelLB[3] = m.OnPage(m.Label(size, Qt::AlignRight), Member("BlockPanelLB", 3), BlockPP, 2,
        {746, 211, 70, 20}, L | T);
    BlockPanelLB[5] = m.OnPage(m.Label(size, Qt::AlignRight), Member("BlockPanelLB", 5), BlockPP, 2,
        {746, 297, 70, 20}, L | T);
    CompSizeCB[1]
        = m.OnPage(m.SizeCombo(), Member("CompSizeCB", 1), BlockPP, 2, {824, 295, 113, 20}, L | T);

    // Page 1's bottom rows are held by the bottom edge, so the speed and LED controls stay at the
    // foot of the page while plb above them stretches.
    PoseSpeedEF = m.OnPage(m.Field(QStringLiteral("500"), Qt::AlignRight),
        QStringLiteral("PoseSpeedEF"), BlockPP, 1, {872, 346, 50, 22}, L | R | B);
    BlockPanelLB[0] = m.OnPage(m.Label(QStringLiteral("Speed"), Qt::AlignRight),
        Member("BlockPanelLB", 0), BlockPP, 1, {824, 346, 40, 20}, L | B);
    BlockPanelLB[15] = m.OnPage(m.Label(QStringLiteral("ms")), Member("BlockPanelLB", 15), BlockPP,
        1, {926, 346, 20, 20}, R | B);
    // In {35, -1, 45, 45}, the ANGLE column stretches.
    plb = m.OnPage(
        ListWidget(QStringLiteral("#\tANGLE\tPWR\tEnable"), {35, -1, 45, 45}, plbPainter),
        QStringLiteral("plb"), BlockPP, 1, {735, 141, 210, 201}, LTRB);
    // Placeholder rows until the list opens and lays out the servo rows.
    plb->setRowCount(22);
    // Only row 0 gets sample values; rows 1 to 21 get just their numbers, 2 to 22.
    plb->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    plb->setItem(0, 1, new QTableWidgetItem(QStringLiteral("1234")));
    plb->setItem(0, 2, new QTableWidgetItem(QStringLiteral("100")));
    plb->setItem(0, 3, new QTableWidgetItem(QStringLiteral("100")));
    for (int r = 1; r < 22; ++r)
        plb->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
    // pcv shows a fixed picture as its backdrop; no painting or press handler is set on it here.
    pcv = m.OnPage(new Canvas, QStringLiteral("pcv"), BlockPP, 1, {734, 346, 90, 100}, L | B);
    pcv->SetBackdrop(Pictures::ziverararezozo());
    // Tops of the three LED rows, 23 pixels apart.
    const int ledTop[3] = {376, 399, 422};
    const char *ledName[3] = {"L Eye", "R Eye", "Mouth"};
    // The loop makes LEDEF[0] and LEDEF[2] and, for index 2 only, LedLB[2]; LEDEF[1] and the other
    // two captions follow it.
    for (int i : {0, 2}) {
        LEDEF[i] = m.OnPage(m.Field(QStringLiteral("FFFFFF")), Member("LEDEF", i), BlockPP, 1,
            {872, ledTop[i], 50, 22}, R | B);
        if (i == 2)
            // Beside the face preview rather than over its edge.
            LedLB[2] = m.OnPage(m.Label(QLatin1String(ledName[2]), Qt::AlignRight),
                Member("LedLB", 2), BlockPP, 1, {826, 422, 44, 20}, R | B);
    }
    // The eye captions take the width their texts need.
    LedLB[0] = m.OnPage(m.Label(QLatin1String(ledName[0])), Member("LedLB", 0), BlockPP, 1,
        {824, 376, 32, 20}, R | B);
    // Each swatch sits one pixel below its field's top: 377 against 376.
    LEDRT[0] = m.OnPage(new ColorRect, Member("LEDRT", 0), BlockPP, 1, {924, 377, 20, 20}, R | B);
    LEDEF[1] = m.OnPage(m.Field(QStringLiteral("FFFFFF")), Member("LEDEF", 1), BlockPP, 1,
        {872, 399, 50, 22}, R | B);
    LedLB[1] = m.OnPage(m.Label(QLatin1String(ledName[1])), Member("LedLB", 1), BlockPP, 1,
        {824, 399, 32, 20}, R | B);
    LEDRT[1] = m.OnPage(new ColorRect, Member("LEDRT", 1), BlockPP, 1, {924, 400, 20, 20}, R | B);
    LEDRT[2] = m.OnPage(new ColorRect, Member("LEDRT", 2), BlockPP, 1, {924, 423, 20, 20}, R | B);
    // Only the third swatch gets a colour here; the other two keep the default white fill.
    LEDRT[2]->SetFillColor(QColor(0xFF, 0, 0));
    // Between the eye captions and their fields, touching neither.
    LedEyeBothCB = m.OnPage(
        new QCheckBox, QStringLiteral("LedEyeBothCB"), BlockPP, 1, {856, 389, 16, 20}, R | B);
    LedEyeBothCB->setChecked(true);
    LedEyeBothCB->setToolTip(QStringLiteral("Same color..."));
    // The caption stays with its field when the page grows.
    RWVarLB = m.OnPage(m.Label(QString::fromUtf8("アドレス"), Qt::AlignRight),
        QStringLiteral("RWVarLB"), BlockPP, 5, {748, 229, 70, 20}, L | T);

    // The compare rows and the first two calc rows start with the same texts, 0x0F00 and 0.
    const int compTop[2] = {185, 272};
    const QString compText[2] = {QStringLiteral("0x0F00"), QStringLiteral("0")};
    for (int i = 0; i < 2; ++i) {
        CompVarTF[i] = m.OnPage(m.Field(compText[i]), Member("CompVarTF", i), BlockPP, 2,
            {824, compTop[i], 90, 22}, L | T);
        CompVarPM[i] = m.OnPage(
            new PickerButton, Member("CompVarPM", i), BlockPP, 2, {916, compTop[i], 20, 20}, L | T);
    }
    const int calcTop[2] = {225, 319};
    for (int i = 0; i < 2; ++i) {
        CalcVarTF[i] = m.OnPage(m.Field(compText[i]), Member("CalcVarTF", i), BlockPP, 3,
            {824, calcTop[i], 90, 22}, L | T);
        CalcVarPM[i] = m.OnPage(
            new PickerButton, Member("CalcVarPM", i), BlockPP, 3, {916, calcTop[i], 20, 20}, L | T);
    }
    // The second calc operand starts disabled, together with its type popup and its size row.
    CalcVarTF[1]->setEnabled(false);
    CalcVarPM[1]->setEnabled(false);
    // The result row at 148 sits beside caption 6 at 149; its picker is made before its field.
    CalcVarPM[2]
        = m.OnPage(new PickerButton, Member("CalcVarPM", 2), BlockPP, 3, {916, 148, 20, 20}, L | T);
    CalcVarTF[2] = m.OnPage(m.Field(QStringLiteral("0x0F00")), Member("CalcVarTF", 2), BlockPP, 3,
        {824, 148, 90, 22}, L | T);
}

void DO4EditorUi::CreateControls3(DO4EditorMaker &m)
{
    const QString busy = QStringLiteral("IP Busy Wait");
    // Both stand in the address row (top 229) once the window opens; held by
    // the top edge, as the address field is, so the row stays together.
    BusyWaitCB[0] = m.OnPage(
        new QCheckBox(busy), Member("BusyWaitCB", 0), BlockPP, 4, {822, 147, 100, 20}, L | T);
    BusyWaitCB[1] = m.OnPage(
        new QCheckBox(busy), Member("BusyWaitCB", 1), BlockPP, 5, {827, 255, 96, 20}, L | T);
    // The address row runs caption at 748, field at 827 and picker at 920, all held by left and
    // top.
    RWVarEF = m.OnPage(m.Field(QStringLiteral("0x0F00")), QStringLiteral("RWVarEF"), BlockPP, 5,
        {827, 229, 90, 22}, L | T);
    RWVarPM = m.OnPage(
        new PickerButton, QStringLiteral("RWVarPM"), BlockPP, 5, {920, 229, 20, 20}, L | T);
    // Together with InfoBtn[0], these are made checkable in the loop below, and InfoBtn[1] starts
    // checked.
    InfoBtn[1] = m.OnWindow(m.Bevel(Pictures::rbsTbtn(), QString(), {30, 22}), Member("InfoBtn", 1),
        {0, 598, 30, 22}, L | B);
    InfoBtn[2] = m.OnWindow(m.Bevel(Pictures::rbsFndbtn(), QString(), {30, 22}),
        Member("InfoBtn", 2), {30, 598, 30, 22}, L | B);
    for (QToolButton *b : InfoBtn)
        b->setCheckable(true);
    InfoBtn[1]->setChecked(true);
    SearchEF
        = m.OnWindow(m.Field(QString()), QStringLiteral("SearchEF"), {60, 598, 120, 22}, L | B);
    // A 17-pixel canvas just right of SearchEF (60 + 120 = 180, plus 2), showing a fixed picture.
    SrhDelCV = m.OnWindow(new Canvas, QStringLiteral("SrhDelCV"), {182, 601, 17, 17}, L | B);
    SrhDelCV->SetBackdrop(Pictures::hud_close_pressed());
    // Like every timer here, these are single-shot: each start fires once, and restarting before
    // it fires pushes the shot back by the full interval.
    FindTimer = m.Timer(QStringLiteral("FindTimer"), 500);
    FindingTimer = m.Timer(QStringLiteral("FindingTimer"), 5);
    RowOrderCheckTimer = m.Timer(QStringLiteral("RowOrderCheckTimer"), 150);
    // Same picture as InfoBtn[0] but 32 wide, ending at 877, five pixels before InfoBtn[0] at 882.
    DebugUpBB = m.OnWindow(m.Bevel(Pictures::rbsDbg(), QString(), {32, 22}),
        QStringLiteral("DebugUpBB"), {845, 598, 32, 22}, R | B);
    DebugUpBB->setCheckable(true);
    blockSameCB = m.OnWindow(new QCheckBox(QStringLiteral("Same")), QStringLiteral("blockSameCB"),
        {739, 599, 59, 20}, R | B);
    blockSameCB->hide();
    // 60 wide rather than 65, so the box ends at the window's edge.
    ReturnCB = m.OnWindow(new QCheckBox(QStringLiteral("Return")), QStringLiteral("ReturnCB"),
        {890, 113, 60, 20}, T | R);
    ReturnCB->setFont(Pixels(10));
    ReturnCB->hide();
    CheckPanelTimer = m.Timer(QStringLiteral("CheckPanelTimer"), 300);
    // Twenty pixels wide at 718, so it ends one pixel before blockSameCB at 739; both start
    // hidden.
    blockSameCB1 = m.OnWindow(new QCheckBox(QStringLiteral("Same")), QStringLiteral("blockSameCB1"),
        {718, 599, 20, 20}, R | B);
    blockSameCB1->hide();
    // Three more toolbar buttons, 50 pixels apart from x 100, after SaveBB, which ends at 90.
    SaveFolderBB
        = m.OnWindow(m.Bevel(Pictures::rbsFolder(),
                         QStringLiteral("Open the folder that the file is saved in...."), {40, 30}),
            QStringLiteral("SaveFolderBB"), {100, 2, 40, 30}, L | T);
    AutoOrderBB
        = m.OnWindow(m.Bevel(Pictures::rbsAutoOrder(), QStringLiteral("Auto reorder..."), {40, 30}),
            QStringLiteral("AutoOrderBB"), {150, 2, 40, 30}, L | T);
    ReNumberBB1
        = m.OnWindow(m.Bevel(Pictures::rbsReorder(), QStringLiteral("ID Renumbering..."), {40, 30}),
            QStringLiteral("ReNumberBB1"), {200, 2, 40, 30}, L | T);
    // Drawn flat until hovered, as SaveBB is.
    for (QToolButton *b : {SaveFolderBB, AutoOrderBB, ReNumberBB1})
        b->setAutoRaise(true);
}
